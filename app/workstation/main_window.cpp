/*
 * Builds the workstation's window and connects its controls to the command objects that do the
 * work. The constructor first makes the widgets under fixed object names, then the command
 * objects, which share one ProgramState and one VolumeState and receive widgets partly by pointer,
 * partly by a search for the name. Clicks and drags go from the widgets to these objects, which
 * reach the window and one another through callbacks set here. runStartup comes after construction
 * and before the window is shown: it fills the state, calls into both libraries and loads the
 * presets.
 */
#include "workstation/main_window.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <cstdio>
#include <cstdlib>

#include "display/gui/picture_export.h"
#include "frame/file_places.h"
#include "frame/number_conventions.h"
#include "frame/startup.h"
#include "frame/window_presets.h"

namespace kestrave::workstation {

using frame::RenderTint;
using frame::RoiRect;
using frame::writePlain;

namespace {
// Shared by the region's outline and both corner handles, so that they read as one figure on the
// picture.
const QColor kRegionColour(255, 200, 0);
}

// Members are initialised in the order the class declares them, so services_ must be declared
// ahead of tessik_ and lumra_, which read the library folder from it. The parameter itself has
// been moved from by then and must not be used in the body.
MainWindow::MainWindow(ProgramServices services, QWidget* parent)
    : QWidget(parent),
      services_(std::move(services)),
      state_(std::make_unique<ProgramState>()),
      volumeState_(std::make_unique<volume::VolumeState>()),
      tessik_(services_.libraryFolder),
      lumra_(services_.libraryFolder) {
  setObjectName(QStringLiteral("CTDSPF"));
  // Both libraries report through the same handler, set before any command object receives a
  // reference to them. It captures this, so the libraries must not report after the window is
  // gone.
  auto onMissing = [this](const std::string& message) { reportMissingExport(message); };
  tessik_.library().setFailureHandler(onMissing);
  lumra_.library().setFailureHandler(onMissing);

  // The picture with its scroll bar and the rendering settings on the left; the slice,
  // window, region, volume and cut commands on the right.
  auto* left = new QVBoxLayout;
  left->addWidget(createPictureArea(), 0, Qt::AlignTop);
  left->addWidget(createRenderGroup());
  left->addStretch(1);
  auto* right = new QVBoxLayout;
  right->addWidget(createImportGroup());
  right->addWidget(createSeriesGroup());
  right->addWidget(createWindowGroup());
  right->addWidget(createViewGroup());
  right->addWidget(createVolumeGroup());
  right->addWidget(createCutGroup());
  right->addStretch(1);

  auto* layout = new QHBoxLayout(this);
  // Adding the columns to the window's own layout makes their widgets descendants of the window.
  // The create...Commands calls below look widgets up with findChild, which searches descendants,
  // so they would find nothing before this point.
  layout->addLayout(left);
  layout->addLayout(right);
  // The order of these five calls is fixed by what they use: the region and viewer step needs
  // displayCommands_, the catalogue step also needs comparisonViewer_, and the render step needs
  // sliceInput_ and parameterCommands_. Moving one ahead of its supplier would dereference a null
  // or unset pointer.
  createDisplayCommands();
  createRegionAndViewerCommands();
  createCatalogueCommands();
  createVolumeCommands();
  createRenderCommands();
  // The size is frozen at what the finished layout asks for, so the operator cannot resize the
  // window and a control added to the layout later would have to fit in it.
  setFixedSize(sizeHint());
}

MainWindow::~MainWindow() = default;

// With a callback in the services, the message goes there and control returns to the library call
// that failed. Without one, the operator sees the message and the process ends here, so that
// caller never resumes.
void MainWindow::reportMissingExport(const std::string& message) {
  if (services_.onMissingExport) {
    services_.onMissingExport(message);
    return;
  }
  services_.dialogs->messageBox(message);
  // Nothing can go on without the library; end at once rather than unwinding through Qt.
  std::fflush(nullptr);
  // _Exit runs no destructors or atexit handlers and need not write out stdio buffers, hence the
  // flush just before it.
  std::_Exit(EXIT_FAILURE);
}

// --- controls -------------------------------------------------------------------------

QPushButton* MainWindow::button(const char* name, const char* caption) {
  // The control starts without a parent; the layout that takes it in supplies one. The object name
  // set here is the key for findChild later, so renaming a control means changing the lookups as
  // well.
  auto* control = new QPushButton(QString::fromLatin1(caption));
  control->setObjectName(QString::fromLatin1(name));
  control->setAutoDefault(false);
  return control;
}

QCheckBox* MainWindow::checkBox(const char* name, const char* caption) {
  auto* control = new QCheckBox(QString::fromLatin1(caption));
  control->setObjectName(QString::fromLatin1(name));
  return control;
}

QRadioButton* MainWindow::optionButton(const char* name, const char* caption) {
  auto* control = new QRadioButton(QString::fromLatin1(caption));
  control->setObjectName(QString::fromLatin1(name));
  return control;
}

TextBox* MainWindow::textBox(const char* name, const char* text, int width) {
  auto* control = new TextBox(QString::fromLatin1(text));
  control->setObjectName(QString::fromLatin1(name));
  control->setFixedWidth(width);
  return control;
}

QLabel* MainWindow::label(const char* name, const char* caption) {
  auto* control = new QLabel(QString::fromLatin1(caption));
  control->setObjectName(QString::fromLatin1(name));
  return control;
}

QWidget* MainWindow::createPictureArea() {
  auto* area = new QWidget;
  auto* layout = new QVBoxLayout(area);
  layout->setContentsMargins(0, 0, 0, 0);

  picture_ = new display::PictureView;
  picture_->setObjectName(QStringLiteral("PIC1"));
  // The outline and handles are children of the picture, so their positions count in the picture's
  // own pixels and they move with it.
  regionOutline_ = new ShapeWidget(ShapeWidget::Style::Outline, kRegionColour, picture_);
  regionOutline_->setObjectName(QStringLiteral("SH1"));
  topLeftHandle_ = new ShapeWidget(ShapeWidget::Style::Filled, kRegionColour, picture_);
  topLeftHandle_->setObjectName(QStringLiteral("LH1"));
  bottomRightHandle_ = new ShapeWidget(ShapeWidget::Style::Filled, kRegionColour, picture_);
  bottomRightHandle_->setObjectName(QStringLiteral("RH1"));
  topLeftHandle_->resize(kHandleSide, kHandleSide);
  bottomRightHandle_->resize(kHandleSide, kHandleSide);
  // Children that are not explicitly hidden would appear together with the window. Start-up later
  // shows the outline alone; the handles wait for setRegionShapesVisible or the region commands.
  regionOutline_->hide();
  topLeftHandle_->hide();
  bottomRightHandle_->hide();
  layout->addWidget(picture_);

  auto* scrollRow = new QHBoxLayout;
  imageScroll_ = new QScrollBar(Qt::Horizontal);
  imageScroll_->setObjectName(QStringLiteral("HS1"));
  // With minimum and maximum both 0 the bar cannot move while there is no image to choose.
  imageScroll_->setRange(0, 0);
  imageNumber_ = label("Label1", "0");
  // Room for several digits is reserved so that the bar beside it keeps its length as the number
  // grows.
  imageNumber_->setMinimumWidth(40);
  imageNumber_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  scrollRow->addWidget(imageScroll_, 1);
  scrollRow->addWidget(imageNumber_);
  layout->addLayout(scrollRow);
  return area;
}

QGroupBox* MainWindow::createImportGroup() {
  auto* group = new QGroupBox(QStringLiteral("Import"));
  auto* layout = new QHBoxLayout(group);
  for (QPushButton* control : {button("DSORT", "Read"), button("Command3", "1-File"), button("RAWRD", "RawRead")}) {
    layout->addWidget(control);
  }
  layout->addStretch(1);
  return group;
}

QGroupBox* MainWindow::createSeriesGroup() {
  auto* group = new QGroupBox(QStringLiteral("Series"));
  auto* layout = new QGridLayout(group);
  QPushButton* previous = button("PRVSR", "<<");
  QPushButton* next = button("NXTSR", ">>");
  QPushButton* clear = button("CLRIMG", "Clear");
  QCheckBox* series = checkBox("SRSORTCK", "Series");
  QCheckBox* order = checkBox("ORDER", "Order");
  series->setChecked(true);

  // Radio buttons with the same parent exclude one another, so a frame of their own keeps the four
  // sort options independent of other radio buttons in the window.
  auto* sortFrame = new QGroupBox(QStringLiteral("Sort"));
  sortFrame->setObjectName(QStringLiteral("FR1"));
  auto* sortLayout = new QHBoxLayout(sortFrame);
  const char* const captions[4] = {"FileName", "SlicePos", "PatName", "Kernel"};
  for (int i = 0; i < 4; ++i) {
    // The names run from OP1_0 to OP1_3. The temporary byte array behind constData() lives until
    // the end of this statement, which is long enough because optionButton copies the text into a
    // QString.
    sortOptions_[i] = optionButton(QStringLiteral("OP1_%1").arg(i).toLatin1().constData(), captions[i]);
    sortLayout->addWidget(sortOptions_[i]);
  }
  layout->addWidget(sortFrame, 0, 0, 1, 5);
  layout->addWidget(series, 1, 0);
  layout->addWidget(order, 1, 1);
  layout->addWidget(previous, 1, 2);
  layout->addWidget(next, 1, 3);
  layout->addWidget(clear, 1, 4);
  return group;
}

QGroupBox* MainWindow::createWindowGroup() {
  auto* group = new QGroupBox(QStringLiteral("Window"));
  auto* layout = new QVBoxLayout(group);
  widthBox_ = textBox("WWTX", "0", 60);
  levelBox_ = textBox("WCTX", "0", 60);
  memorise_ = checkBox("MEMOWWCK", "");
  memorise_->setToolTip(QStringLiteral("Store the window into the next preset pressed"));
  auto* boxes = new QHBoxLayout;
  boxes->addWidget(label("Label3", "WW"));
  boxes->addWidget(widthBox_);
  boxes->addSpacing(12);
  boxes->addWidget(label("Label4", "WL"));
  boxes->addWidget(levelBox_);
  boxes->addSpacing(12);
  boxes->addWidget(button("WWSET", "WW"));
  boxes->addStretch(1);
  auto* presets = new QHBoxLayout;
  presets->addWidget(memorise_);
  for (QPushButton* preset : {button("HEADBTN", "Head"), button("ABDOBTN2", "Abdo2"), button("CHESTBTN", "Chest"),
                              button("BONEBTN", "Bone")}) {
    presets->addWidget(preset);
  }
  presets->addStretch(1);
  layout->addLayout(boxes);
  layout->addLayout(presets);
  return group;
}

QGroupBox* MainWindow::createViewGroup() {
  auto* group = new QGroupBox(QStringLiteral("View and region"));
  auto* layout = new QGridLayout(group);
  QPushButton* dual = button("DUALBTN", "Dual");
  layout->addWidget(checkBox("SHIFTCK", "Shift   Mag."), 0, 0);
  layout->addWidget(checkBox("VRROTACK", "rota."), 0, 1);
  layout->addWidget(dual, 0, 2);
  const char* const captions[3] = {"256roi", "128roi", "64 roi"};
  for (int i = 0; i < 3; ++i) {
    QRadioButton* size = optionButton(QStringLiteral("ROIS_%1").arg(i).toLatin1().constData(), captions[i]);
    // The three sizes exclude one another, yet none is checked at first. Their handler listens to
    // clicked, which also fires when the size already chosen is pressed again, so the same preset
    // can be applied twice.
    size->setAutoExclusive(true);
    layout->addWidget(size, 1, i);
  }
  return group;
}

QGroupBox* MainWindow::createVolumeGroup() {
  auto* group = new QGroupBox(QStringLiteral("Volume"));
  auto* layout = new QHBoxLayout(group);
  for (QPushButton* control : {button("VOLMAKEBTN", "Volmake"), button("VOLSAVEBTN", "Vol save")}) {
    layout->addWidget(control);
  }
  layout->addStretch(1);
  // Kept in a member because two command groups use it later: the parameter commands get the
  // pointer, and the render commands get a callback that shows a table on it.
  colourStrip_ = new volume::ColourStrip;
  layout->addWidget(colourStrip_, 0, Qt::AlignVCenter);
  return group;
}

QGroupBox* MainWindow::createRenderGroup() {
  auto* group = new QGroupBox(QStringLiteral("Rendering"));
  auto* layout = new QGridLayout(group);
  QLabel* columns = label("VRPRMLBL", "angx  angy angxw angyw   rs           0       1      2      CT1     CT2");
  layout->addWidget(columns, 0, 0, 1, 10);
  layout->setHorizontalSpacing(4);
  // The text boxes stand in the columns the label names.
  const char* const names[10] = {"ANGXTX",  "ANGYTX",  "ANGXWTX", "ANGYWTX", "RSHADETX",
                                 "SPCL0TX", "SPCL1TX", "SPCL2TX", "SIKI1TX", "SIKI2TX"};
  // Entry i is the starting text of names[i]: entry 4, "0.7", goes to RSHADETX and entry 8,
  // "-950", to SIKI1TX. The same ten names in the same order appear again in createVolumeCommands
  // and createRenderCommands, and a change of order must be made in all three and in the column
  // label.
  const char* const texts[10] = {"5", "-10", "30", "30", "0.7", "60", "0.9", "0.3", "-950", "400"};
  for (int i = 0; i < 10; ++i) layout->addWidget(textBox(names[i], texts[i], 40), 1, i);
  layout->addWidget(label("Label2", "Specula"), 2, 5, 1, 3, Qt::AlignHCenter);

  auto* commands = new QHBoxLayout;
  for (QPushButton* control : {button("PARAMSLBTN", "Param."), button("COLORBTN", "Color"), button("VRBTN", "VR"),
                               button("VOLRSTRBTN", "Restore"), button("ANGSPCFYBTN", "Ang"),
                               button("FRONTBTN", "front"), button("BACKBTN", "back")}) {
    commands->addWidget(control);
  }
  layout->addLayout(commands, 3, 0, 1, 10);
  auto* quality = new QHBoxLayout;
  quality->addWidget(checkBox("LUMRAHQCK", "Photo Real"));
  auto* pictureMode = new QComboBox;
  pictureMode->setObjectName(QStringLiteral("PICMODECB"));
  // The entries carry no user data, only their position and the text from pictureModeName, so code
  // reading the box has just these two to tell the modes apart.
  for (volume::PictureMode mode : {volume::PictureMode::kShaded, volume::PictureMode::kMaximum,
                                   volume::PictureMode::kMinimum, volume::PictureMode::kAverage,
                                   volume::PictureMode::kSection})
    pictureMode->addItem(QString::fromLatin1(volume::pictureModeName(mode)));
  pictureMode->setToolTip(QStringLiteral("Picture: shaded surface, maximum, minimum or average projection of the "
                                         "slab, or section; the cut bar and gauge move the slab's depth"));
  quality->addWidget(pictureMode);
  quality->addWidget(label("SLABLBL", "slab"));
  // The diagonal of a cube 512 voxels wide is about 887 voxels, so a slab 1024 voxels thick and
  // centred on the volume covers it from every angle.
  TextBox* slab = textBox("SLABTX", "1024", 40);
  slab->setToolTip(QStringLiteral("Slab thickness in samples along the view (1024: the whole volume)"));
  quality->addWidget(slab);
  // This box has no label of its own; createRenderCommands hands it to the renderer as the
  // magnification.
  quality->addWidget(textBox("RMAGTX", "1.0", 40));
  quality->addStretch(1);
  layout->addLayout(quality, 4, 0, 1, 10);
  return group;
}

QGroupBox* MainWindow::createCutGroup() {
  auto* group = new QGroupBox(QStringLiteral("Cut"));
  auto* layout = new QHBoxLayout(group);
  QPushButton* cutRegion = button("ROICUTBTN", "cut roi");
  QPushButton* toMemory = button("CUTTOORGBTN", "to mem");
  layout->addWidget(cutRegion);
  layout->addWidget(toMemory);
  layout->addWidget(checkBox("ANGFIXCK", "fix"));

  auto* depth = new QScrollBar(Qt::Vertical);
  depth->setObjectName(QStringLiteral("VS1"));
  depth->setFixedHeight(80);
  auto* gauge = new ShapeWidget(ShapeWidget::Style::Outline, Qt::darkGray, nullptr);
  gauge->setObjectName(QStringLiteral("VH1"));
  gauge->setFixedSize(16, 80);
  // The marker is a child of the gauge and is placed in the gauge's coordinates: full width, one
  // pixel high, starting at the top. In a gauge 80 pixels high its visible rows are 0 to 79.
  auto* marker = new ShapeWidget(ShapeWidget::Style::Filled, Qt::red, gauge);
  marker->setObjectName(QStringLiteral("LN1"));
  marker->setGeometry(0, 0, 16, 1);
  layout->addStretch(1);
  layout->addWidget(gauge);
  layout->addWidget(depth);
  return group;
}

void MainWindow::createDisplayCommands() {
  display::DisplayControls controls;
  controls.window = this;
  controls.picture = picture_;
  controls.widthBox = widthBox_;
  controls.levelBox = levelBox_;
  controls.memorise = memorise_;
  controls.imageNumber = imageNumber_;
  controls.imageScroll = imageScroll_;
  controls.setRegionShapesVisible = [this](bool visible) { setRegionShapesVisible(visible); };
  displayCommands_ = std::make_unique<display::DisplayCommands>(*state_, tessik_, *services_.dialogs, controls);
  // The handlers below capture this plain pointer, not the unique_ptr. It stays valid as long as
  // displayCommands_ is not replaced, and the other command groups rely on the same rule.
  display::DisplayCommands* commands = displayCommands_.get();

  const std::pair<const char*, int> presets[] = {{"HEADBTN", display::DisplayCommands::kHeadPreset},
                                                 {"ABDOBTN2", display::DisplayCommands::kAbdomenPreset},
                                                 {"CHESTBTN", display::DisplayCommands::kChestPreset},
                                                 {"BONEBTN", display::DisplayCommands::kBonePreset}};
  for (const auto& [name, preset] : presets) {
    // A structured binding cannot be captured by a lambda in C++17, so the preset number is copied
    // into an ordinary variable first.
    int index = preset;
    // A name that matches no button gives a null sender; Qt then only prints a warning and the
    // preset would silently do nothing.
    connect(findChild<QPushButton*>(QString::fromLatin1(name)), &QPushButton::clicked, this,
            [commands, index] { commands->presetClicked(index); });
  }
  connect(findChild<QPushButton*>(QStringLiteral("WWSET")), &QPushButton::clicked, this,
          [commands] { commands->WWSET(); });
  connect(widthBox_, &TextBox::doubleClicked, this, [commands] { commands->windowBoxDoubleClicked(); });
  connect(levelBox_, &TextBox::doubleClicked, this, [commands] { commands->windowBoxDoubleClicked(); });
  // Unlike clicked, valueChanged also fires when code moves the bar, so a setValue from any
  // command object ends up in this handler unless signals are blocked.
  connect(imageScroll_, &QScrollBar::valueChanged, this,
          [commands](int value) { commands->imageScrollChanged(value); });
}

void MainWindow::createRegionAndViewerCommands() {
  // These are addresses inside the heap-allocated ProgramState. Code may assign new values to the
  // fields, as runStartup does with roiRect, but must not replace the state object while the
  // region commands exist.
  measure::RegionData data{&state_->roiRect, &state_->roiText, &state_->sliceBuffer, &state_->pixelOffset};
  measure::RegionView view;
  view.window = this;
  view.picture = picture_;
  view.outline = regionOutline_;
  view.topLeft = topLeftHandle_;
  view.bottomRight = bottomRightHandle_;
  // QRect takes both corners as inclusive, so this is 128 pixels wide (0 to 127) and 16 high (496
  // to 511).
  view.resultBox = QRect(QPoint(0, 496), QPoint(127, 511));
  regionCommands_ = std::make_unique<measure::RegionCommands>(data, view);
  measure::RegionCommands* region = regionCommands_.get();
  display::DisplayCommands* display = displayCommands_.get();
  // The region commands are built after the display commands, so the display side gets its way of
  // refreshing the region's values by callback.
  display->setRegionValueRefresh([region] { region->ROIVALUE(); });

  display::SliceViewHooks hooks;
  hooks.showsSlice = [this] { return state_->displayMode == 0; };
  hooks.windowWidth = [this] { return state_->windowWidth; };
  hooks.windowLevel = [this] { return state_->windowLevel; };
  // State and boxes are updated before processEvents, which paints the new numbers but may also
  // deliver the next mouse move and enter this hook again. Whichever call then reaches IMGDSP
  // finds the latest width and level in the state.
  hooks.dragWindow = [this, display](int16_t width, int16_t level) {
    state_->windowWidth = width;
    state_->windowLevel = level;
    widthBox_->setText(QString::fromStdString(writePlain(width)));
    levelBox_->setText(QString::fromStdString(writePlain(level)));
    QCoreApplication::processEvents();
    display->IMGDSP(-1);
  };
  // The overlay is drawn once at the end of a drag, not at every step, where only the image is
  // refreshed.
  hooks.windowDragEnded = [display] { display->OVERLAY(); };
  sliceInput_ = new display::SliceViewInput(picture_, *region, hooks);

  for (int i = 0; i < 3; ++i) {
    auto* size = findChild<QRadioButton*>(QStringLiteral("ROIS_%1").arg(i));
    connect(size, &QRadioButton::clicked, this, [region, i] { region->presetClicked(i); });
  }

  display::MainViewAccess main{widthBox_, levelBox_, picture_};
  comparisonViewer_ = new display::ComparisonViewer(*state_, tessik_, *services_.dialogs, main, this);
  display::ComparisonViewer* viewer = comparisonViewer_;
  connect(findChild<QPushButton*>(QStringLiteral("DUALBTN")), &QPushButton::clicked, this,
          [viewer] { viewer->DUALBTN(); });
}

void MainWindow::createCatalogueCommands() {
  series::SeriesControls seriesControls;
  seriesControls.window = this;
  seriesControls.imageScroll = imageScroll_;
  seriesControls.imageNumber = imageNumber_;
  for (int i = 0; i < 4; ++i) seriesControls.sortOptions[static_cast<size_t>(i)] = sortOptions_[i];
  seriesControls.series = findChild<QCheckBox*>(QStringLiteral("SRSORTCK"));
  seriesControls.order = findChild<QCheckBox*>(QStringLiteral("ORDER"));
  // An import or a running assembly counts as busy. importCommands_ is tested for null because the
  // series commands are constructed first and could ask before it exists.
  seriesControls.catalogueBusy = [this] {
    return (importCommands_ && importCommands_->importRunning()) || volumeState_->assemblyRunning;
  };
  display::ComparisonViewer* viewer = comparisonViewer_;
  seriesControls.comparisonRangeFollows = [viewer](int count) { viewer->followCatalogueRange(count); };
  seriesControls.comparisonReset = [viewer] { viewer->clearResetIndex(); };
  seriesCommands_ =
      std::make_unique<series::SeriesCommands>(*state_, *services_.dialogs, *displayCommands_, seriesControls);

  import::ImportControls importControls;
  importControls.window = this;
  importControls.picture = picture_;
  importControls.imageScroll = imageScroll_;
  importControls.setRegionShapesVisible = [this](bool visible) { setRegionShapesVisible(visible); };
  importControls.comparisonRangeFollows = [viewer](int count) { viewer->followCatalogueRange(count); };
  // Only the assembly is asked about here, since the import commands know about their own run. The
  // series commands above need both answers.
  importControls.catalogueBusy = [this] { return volumeState_->assemblyRunning; };
  importCommands_ = std::make_unique<import::ImportCommands>(*state_, *services_.dialogs, *displayCommands_,
                                                             *seriesCommands_, importControls);

  series::SeriesCommands* sorting = seriesCommands_.get();
  import::ImportCommands* imports = importCommands_.get();
  // Passing the window as context object ends the connection when the window is destroyed, so a
  // handler cannot be called through it afterwards.
  auto onClick = [this](const char* name, auto handler) {
    connect(findChild<QPushButton*>(QString::fromLatin1(name)), &QPushButton::clicked, this, handler);
  };
  onClick("DSORT", [imports] { imports->DSORT(); });
  onClick("Command3", [imports] { imports->Command3(); });
  onClick("RAWRD", [imports] { imports->RAWRD(); });
  onClick("NXTSR", [sorting] { sorting->NXTSR(); });
  onClick("PRVSR", [sorting] { sorting->PRVSR(); });
  onClick("CLRIMG", [sorting] { sorting->CLRIMG(); });
  connect(seriesControls.order, &QCheckBox::clicked, this, [sorting] { sorting->ORDERClicked(); });
}

void MainWindow::createVolumeCommands() {
  volume::VolumeControls volumeControls;
  volumeControls.window = this;
  display::DisplayCommands* display = displayCommands_.get();
  // This is how Volmake's section preview reaches the screen: it is written into the slice buffer,
  // and this call displays the image again.
  volumeControls.redisplay = [display] { display->IMGDSP(-1); };
  volumeCommands_ = std::make_unique<volume::VolumeCommands>(*state_, *volumeState_, tessik_, *services_.dialogs,
                                                             volumeControls);

  volume::ParameterControls parameterControls;
  // The position in this list is the parameter's index. More names than kRenderParameterCount
  // would not compile, but fewer would compile and leave null names at the end, so the list and
  // the count must grow together.
  const char* const boxes[volume::kRenderParameterCount] = {"ANGXTX",  "ANGYTX",  "ANGXWTX", "ANGYWTX", "RSHADETX",
                                                            "SPCL0TX", "SPCL1TX", "SPCL2TX", "SIKI1TX", "SIKI2TX"};
  for (int i = 0; i < volume::kRenderParameterCount; ++i)
    parameterControls.boxes[static_cast<size_t>(i)] = findChild<TextBox*>(QString::fromLatin1(boxes[i]));
  parameterControls.strip = colourStrip_;
  parameterCommands_ =
      std::make_unique<volume::ParameterCommands>(*state_, *volumeState_, *services_.dialogs, parameterControls);

  volume::VolumeCommands* volumes = volumeCommands_.get();
  volume::ParameterCommands* parameters = parameterCommands_.get();
  // Each lambda has a type of its own, so std::function is what lets handlers for two different
  // command objects stand in one table.
  const std::pair<const char*, std::function<void()>> commands[] = {
      {"VOLMAKEBTN", [volumes] { volumes->VOLMAKEBTN(); }},
      {"VOLSAVEBTN", [volumes] { volumes->VOLSAVEBTN(); }},
      {"PARAMSLBTN", [parameters] { parameters->PARAMSLBTN(); }},
      {"COLORBTN", [parameters] { parameters->COLORBTN(); }}};
  for (const auto& [name, handler] : commands) {
    auto* control = findChild<QPushButton*>(QString::fromLatin1(name));
    control->setEnabled(true);
    control->setToolTip(QString());
    connect(control, &QPushButton::clicked, this, handler);
  }
}

void MainWindow::createRenderCommands() {
  volume::RenderControlWidgets widgets;
  widgets.window = this;
  widgets.render.picture = picture_;
  // The lookups return the same text boxes that the parameter commands hold, so a parameter set
  // loaded there is what the renderer finds in them, with nothing to copy across.
  const char* const names[volume::kRenderParameterCount] = {"ANGXTX",  "ANGYTX",  "ANGXWTX", "ANGYWTX", "RSHADETX",
                                                            "SPCL0TX", "SPCL1TX", "SPCL2TX", "SIKI1TX", "SIKI2TX"};
  for (size_t i = 0; i < widgets.render.parameters.size(); ++i) {
    widgets.render.parameters[i] = findChild<TextBox*>(QString::fromLatin1(names[i]));
  }
  widgets.render.magnification = findChild<TextBox*>(QStringLiteral("RMAGTX"));
  widgets.render.photoReal = findChild<QCheckBox*>(QStringLiteral("LUMRAHQCK"));
  widgets.render.pictureMode = findChild<QComboBox*>(QStringLiteral("PICMODECB"));
  widgets.render.slabThickness = findChild<TextBox*>(QStringLiteral("SLABTX"));
  widgets.drags.pan = findChild<QCheckBox*>(QStringLiteral("SHIFTCK"));
  widgets.drags.roll = findChild<QCheckBox*>(QStringLiteral("VRROTACK"));
  // The drags get the two CT boxes out of the array filled above, so these lines must stay after
  // the loop.
  widgets.drags.ct1 = widgets.render.parameters[volume::kCt1];
  widgets.drags.ct2 = widgets.render.parameters[volume::kCt2];
  widgets.fix = findChild<QCheckBox*>(QStringLiteral("ANGFIXCK"));
  widgets.depthBar = findChild<QScrollBar*>(QStringLiteral("VS1"));
  // The gauge and marker are ShapeWidget objects; looking them up as QWidget works because
  // findChild also accepts derived classes.
  widgets.gauge = findChild<QWidget*>(QStringLiteral("VH1"));
  widgets.marker = findChild<QWidget*>(QStringLiteral("LN1"));
  renderControls_ = new volume::RenderControls(*volumeState_, *state_, *services_.dialogs, tessik_, lumra_, widgets, this);
  // The input handler for the picture was made before the render controls existed, so the gestures
  // for a rendered view are handed to it afterwards.
  sliceInput_->setRenderedViewGestures(&renderControls_->drags());

  volume::RenderControls* render = renderControls_;
  auto onClick = [this](const char* name, auto handler) {
    // The lookup uses QAbstractButton because LUMRAHQCK is a check box; a search for QPushButton
    // would miss it.
    connect(findChild<QAbstractButton*>(QString::fromLatin1(name)), &QAbstractButton::clicked, this, handler);
  };
  onClick("VRBTN", [render] { render->VR(); });
  onClick("VOLRSTRBTN", [render] { render->Restore(); });
  onClick("ANGSPCFYBTN", [render] { render->Ang(); });
  onClick("FRONTBTN", [render] { render->front(); });
  onClick("BACKBTN", [render] { render->back(); });
  onClick("LUMRAHQCK", [render] { render->photoRealClicked(); });
  onClick("ROICUTBTN", [render] { render->cutRegion(); });
  onClick("CUTTOORGBTN", [render] { render->toMemory(); });
  // While a projection is shown, a change of window has to act on the projection and not on the
  // slice. The display commands learn of this through the first callback and have it redrawn
  // through the second.
  displayCommands_->setProjectionWindowing([render] { return render->showsProjection(); },
                                           [render] { render->rewindowProjection(); });
  // The surface is fetched when the export asks for it, so a picture drawn after this point is the
  // one exported.
  display::addPictureExportShortcut(this, *services_.dialogs, [this] { return picture_->surface(); });
  volume::ColourStrip* strip = colourStrip_;
  render->commands().setColourStripDrawing([strip](const volume::ColourTable& table) { strip->showTable(table); });
  // A change of parameters can thus start a new rendering without the parameter commands knowing
  // the render controls.
  parameterCommands_->setRerender([render] { render->renderFinal(); });
}

// --- start-up and end ------------------------------------------------------------------

bool MainWindow::runStartup() {
  // 1, 2: relative paths resolve beside the program.
  QDir::setCurrent(QString::fromLocal8Bit(services_.appFolder.c_str()));
  // 2 to 5: version, folder, picture header and palette, window, constants.
  initialiseProgramState(*state_, services_.appFolder);
  // This has to come before the presets are read below, because their path is asked of the state
  // through presetFilePath().
  frame::settleFilePlaces(*state_, frame::chooseFilePlaces(services_.appFolder, frame::FilePlaceEnvironment::system()),
                          *services_.dialogs);
  // The boxes were created with "0"; from here they show the window that initialiseProgramState
  // left in the state.
  widthBox_->setText(QString::fromStdString(writePlain(state_->windowWidth)));
  levelBox_->setText(QString::fromStdString(writePlain(state_->windowLevel)));
  // 6: one call into each library.
  std::string failure;
  // On failure the window has never been shown: the message is all the operator sees, and main
  // ends with exit code 1.
  if (!libraryPresenceCalls(*state_, tessik_, lumra_, &failure)) {
    services_.dialogs->messageBox(failure);
    return false;
  }
  // 7
  sortOptions_[1]->setChecked(true);
  // 8
  state_->roiRect = RoiRect{};
  // The region commands hold a pointer to roiRect, so the rectangle must be reset before the
  // shapes are placed.
  placeRegionShapes();
  // 9
  if (!LOADINI(state_->presetFilePath(), state_->windowPresets)) services_.dialogs->messageBox("ini file error!");
  // 10
  parameterCommands_->loadFirstSet();
  // 11
  regionOutline_->show();
  // 12: the comparison window is created, loaded once and kept hidden.
  comparisonViewer_->startUp();
  // 13
  state_->renderTint = RenderTint{};
  parameterCommands_->RGBPLTMK(state_->renderTint);
  // 14
  setWindowTitle(QStringLiteral("Kestrave ver.") + QString::fromStdString(state_->versionText));
  // main shows the window only after this result, so everything above runs while it is still
  // hidden and the outline first appears together with it.
  return true;
}

void MainWindow::placeRegionShapes() {
  regionCommands_->SHDRAW(0);
}

// Switches the three shapes together; the display and import commands receive it as a callback and
// need not know the shapes themselves.
void MainWindow::setRegionShapesVisible(bool visible) {
  regionOutline_->setVisible(visible);
  topLeftHandle_->setVisible(visible);
  bottomRightHandle_->setVisible(visible);
}

// Accepting the event hides the window but does not delete it: it is a local variable of main and
// lives until exec returns. The comparison viewer is therefore unloaded explicitly here.
void MainWindow::closeEvent(QCloseEvent* event) {
  comparisonViewer_->unload();
  event->accept();
}

}  // namespace kestrave::workstation
