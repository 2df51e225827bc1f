/*
 * Builds the comparison viewer's window and ties its controls to the code that does the work. The
 * constructor first creates the widgets, then the region commands over the viewer's data, then the
 * comparison commands over both, and connects signals last; load finally sets the starting state.
 * Mouse input on the picture reaches the commands through a set of hooks, buttons through a table
 * of object names. The viewer data belongs to this window and goes with it, while the settings are
 * a reference to an object outside that has to live longer.
 */
#include "display/gui/comparison_window.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "display/gui/picture_export.h"

namespace kestrave::display {

namespace {
const QColor kRegionColour(0, 220, 255);
}

ComparisonWindow::ComparisonWindow(frame::ProgramState& state, frame::TessikLibrary& tessik,
                                   frame::OperatorDialogs& dialogs, ComparisonSettings& settings, MainViewAccess main,
                                   QWidget* parent)
    : QWidget(parent, Qt::Window), viewer_(std::make_unique<ViewerState>()) {
  setObjectName(QStringLiteral("CTDSP2"));
  setWindowTitle(QStringLiteral("CTDSP2"));
  // Qt deletes the window after it has closed, so an owner must drop its pointer when closing is
  // emitted and not use it afterwards.
  setAttribute(Qt::WA_DeleteOnClose);

  auto* layout = new QHBoxLayout(this);
  layout->addWidget(createPictureArea(), 0, Qt::AlignTop);
  layout->addWidget(createControls(), 0, Qt::AlignTop);

  // These are addresses inside the viewer data, so the region commands see each new slice and
  // offset without being told. The data must stay where it is for as long as they exist.
  measure::RegionData data{&viewer_->roiRect, &viewer_->roiText, &viewer_->compareSlice, &viewer_->pixelOffset};
  measure::RegionView view{this, picture_, outline_, topLeft_, bottomRight_, QRect(QPoint(0, 500), QPoint(99, 511))};
  region_ = std::make_unique<measure::RegionCommands>(data, view);
  // Takes plain pointers, which are set only once createPictureArea and createControls have run.
  ComparisonControls controls{this, picture_, scroll_, number_, widthBox_, levelBox_};
  commands_ =
      std::make_unique<ComparisonCommands>(state, tessik, dialogs, settings, *viewer_, *region_, controls, main);

  ComparisonCommands* commands = commands_.get();
  SliceViewHooks hooks;
  hooks.showsSlice = [] { return true; };
  // Width and level are read through the reference at each call, so a drag starts from the present
  // values and not from those at construction.
  hooks.windowWidth = [&settings] { return settings.compareWidth; };
  hooks.windowLevel = [&settings] { return settings.compareLevel; };
  hooks.dragWindow = [commands](int16_t width, int16_t level) { commands->dragWindow(width, level); };
  // Drag steps redraw the picture without its text lines; they are printed again once, when the
  // drag ends.
  hooks.windowDragEnded = [commands] { commands->OVERLAY(); };
  input_ = new SliceViewInput(picture_, *region_, hooks);
  addPictureExportShortcut(this, dialogs, [this] { return picture_->surface(); });

  connect(scroll_, &QScrollBar::valueChanged, this, [commands](int value) { commands->scrollChanged(value); });
  // The names must match the object names given in createControls, since findChild looks the
  // buttons up by them. A name without a button gives a null pointer, and that command would never
  // be connected.
  const std::pair<const char*, void (ComparisonCommands::*)()> handlers[] = {
      {"WWSET", &ComparisonCommands::WWSET},     {"SAMEWW", &ComparisonCommands::SAMEWW},
      {"SAMEROI", &ComparisonCommands::SAMEROI}, {"SAMESP", &ComparisonCommands::SAMESP},
      {"FFIMG", &ComparisonCommands::FFIMG},     {"REWIMG", &ComparisonCommands::REWIMG},
      {"CLIPBTN", &ComparisonCommands::CLIPBTN}, {"PIC1TO2BTN", &ComparisonCommands::PIC1TO2BTN}};
  for (const auto& [name, handler] : handlers) {
    // A structured binding cannot be captured by a C++17 lambda, so the pointer is copied to an
    // ordinary variable first.
    auto method = handler;
    connect(findChild<QPushButton*>(QString::fromLatin1(name)), &QPushButton::clicked, this,
            [commands, method] { (commands->*method)(); });
  }
  // Has to follow the filling of the layout, because the size hint is computed from the widgets in
  // it.
  setFixedSize(sizeHint());
  load();
}

ComparisonWindow::~ComparisonWindow() = default;

QWidget* ComparisonWindow::createPictureArea() {
  auto* area = new QWidget;
  auto* layout = new QVBoxLayout(area);
  layout->setContentsMargins(0, 0, 0, 0);
  picture_ = new PictureView;
  picture_->setObjectName(QStringLiteral("PIC1"));
  // The outline and both handles are children of the picture and are not in the layout, so they
  // lie over it and are placed in its pixel coordinates.
  outline_ = new frame::ShapeWidget(frame::ShapeWidget::Style::Outline, kRegionColour, picture_);
  outline_->setObjectName(QStringLiteral("SH1"));
  topLeft_ = new frame::ShapeWidget(frame::ShapeWidget::Style::Filled, kRegionColour, picture_);
  topLeft_->setObjectName(QStringLiteral("LH1"));
  bottomRight_ = new frame::ShapeWidget(frame::ShapeWidget::Style::Filled, kRegionColour, picture_);
  bottomRight_->setObjectName(QStringLiteral("RH1"));
  topLeft_->resize(kHandleSide, kHandleSide);
  bottomRight_->resize(kHandleSide, kHandleSide);
  layout->addWidget(picture_);

  auto* scrollRow = new QHBoxLayout;
  scroll_ = new QScrollBar(Qt::Horizontal);
  scroll_->setObjectName(QStringLiteral("HS1"));
  // A range of 0 to 0 leaves nothing to scroll until the owner sets the catalogue's range.
  scroll_->setRange(0, 0);
  number_ = new QLabel(QStringLiteral("0"));
  number_->setObjectName(QStringLiteral("Label1"));
  number_->setMinimumWidth(40);
  number_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  scrollRow->addWidget(scroll_, 1);
  scrollRow->addWidget(number_);
  layout->addLayout(scrollRow);
  return area;
}

QPushButton* ComparisonWindow::button(const char* name, const char* caption) {
  auto* control = new QPushButton(QString::fromLatin1(caption));
  // This name is the key by which the constructor finds the button to connect it.
  control->setObjectName(QString::fromLatin1(name));
  control->setAutoDefault(false);
  return control;
}

QWidget* ComparisonWindow::createControls() {
  auto* panel = new QWidget;
  auto* layout = new QGridLayout(panel);
  widthBox_ = new QLineEdit;
  widthBox_->setObjectName(QStringLiteral("WWTX"));
  widthBox_->setFixedWidth(56);
  levelBox_ = new QLineEdit;
  levelBox_->setObjectName(QStringLiteral("WCTX"));
  levelBox_->setFixedWidth(56);
  auto* widthLabel = new QLabel(QStringLiteral("WW"));
  widthLabel->setObjectName(QStringLiteral("WWLBL"));
  auto* levelLabel = new QLabel(QStringLiteral("WL"));
  levelLabel->setObjectName(QStringLiteral("WLLBL"));
  layout->addWidget(widthLabel, 0, 0);
  layout->addWidget(widthBox_, 0, 1);
  layout->addWidget(levelLabel, 1, 0);
  layout->addWidget(levelBox_, 1, 1);
  layout->addWidget(button("WWSET", "WW"), 2, 0, 1, 2);
  layout->addWidget(button("SAMEWW", "SameWW"), 3, 0, 1, 2);
  layout->addWidget(button("SAMEROI", "SameROI"), 4, 0, 1, 2);
  layout->addWidget(button("SAMESP", "SameSP"), 5, 0, 1, 2);
  layout->addWidget(button("REWIMG", "<<"), 6, 0);
  layout->addWidget(button("FFIMG", ">>"), 6, 1);
  layout->addWidget(button("CLIPBTN", "clip"), 7, 0, 1, 2);
  layout->addWidget(button("PIC1TO2BTN", "pic1->"), 8, 0, 1, 2);
  // Row 9 holds no control and takes up spare height, which keeps rows 0 to 8 together at the top.
  layout->setRowStretch(9, 1);
  return panel;
}

// Window load: picture header and grey palette, the region at its start and its shapes.
void ComparisonWindow::load() {
  // A temporary picture is used only to produce the header and the palette; both are copied into
  // the viewer data and the rest is dropped. The palette must be there before the first WWDSP,
  // which draws with it.
  auto picture = std::make_unique<frame::DisplayPicture>();
  picture->fillHeaderAndPalette();
  viewer_->header = picture->header;
  viewer_->palette = picture->palette;
  viewer_->roiRect = frame::RoiRect{};
  region_->SHDRAW(0);
  outline_->show();
  topLeft_->show();
  bottomRight_->show();
}

void ComparisonWindow::closeEvent(QCloseEvent* event) {
  // Emitted while the window still exists, so that the owner can compare its pointer with this one
  // and clear it before Qt deletes the window.
  emit closing();
  event->accept();
}

}  // namespace kestrave::display
