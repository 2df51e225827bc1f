/*
 * Builds the objects behind the volume view and routes widget events to them. The depth bar and
 * the gauge share a double role: in the shaded mode they make a depth cut, and in a projection
 * mode they move the slab centre. Cuts go through Cutting and the other renders through the
 * dispatcher, both working on the same VolumeState. Its cutBusy and renderBusy flags stop a depth
 * cut or a slab walk from starting inside another one.
 */
#include "volume/gui/render_controls.h"

#include <QEvent>
#include <QMouseEvent>

#include "volume/gui/busy_cursor.h"

namespace kestrave::volume {

// The members are built in declaration order: the library calls and the view must exist before the
// dispatcher that refers to them, and the dispatcher before the commands, cuts and drags. The
// tessik library is also captured by reference below, so it must outlive this object.
RenderControls::RenderControls(VolumeState& volumes, frame::ProgramState& program, frame::OperatorDialogs& dialogs,
                               frame::TessikLibrary& tessik, frame::LumraLibrary& lumra,
                               RenderControlWidgets widgets, QObject* parent)
    : QObject(parent),
      volumes_(volumes),
      program_(program),
      widgets_(widgets),
      lumra_(std::make_unique<BoundLumraCalls>(lumra)),
      view_(std::make_unique<RenderView>(volumes, program, widgets.render)),
      dispatcher_(std::make_unique<RenderDispatcher>(volumes, program, *lumra_, *view_)),
      commands_(std::make_unique<RenderCommands>(volumes, program, dialogs, tessik, *dispatcher_)),
      cutting_(std::make_unique<Cutting>(volumes, program, *lumra_, *dispatcher_)),
      drags_(std::make_unique<RenderedViewDrags>(volumes, *dispatcher_, widgets.drags)) {
  drags_->setPictureModeSelector(widgets_.render.pictureMode);
  // The bar reaches 256, but depth cuts limit that last position to 255.
  widgets_.depthBar->setRange(-256, 256);
  connect(widgets_.depthBar, &QScrollBar::valueChanged, this, [this](int value) { depthBarChanged(value); });
  // Dragging draws quick pictures, so letting go asks for the final one at the same position.
  connect(widgets_.depthBar, &QScrollBar::sliderReleased, this, [this] {
    if (projectionChosen()) walkSlab(static_cast<float>(widgets_.depthBar->value()), false);
  });
  dispatcher_->setWindowTransfer([&tessik](const int16_t* slice, uint8_t* picture, int32_t width, int32_t centre,
                                           int32_t offset) { tessik.ct2trn(slice, picture, width, centre, offset); });
  if (widgets_.render.pictureMode != nullptr)
    connect(widgets_.render.pictureMode, &QComboBox::currentIndexChanged, this, [this] { pictureModeChanged(); });
  if (widgets_.render.slabThickness != nullptr)
    connect(widgets_.render.slabThickness, &QLineEdit::editingFinished, this, [this] { slabThicknessChanged(); });
  // The gauge takes no pointer itself: presses over it reach the widget it sits on.
  markerY_ = gaugeRectangle().top + static_cast<float>(widgets_.marker->y());
  // Needed because the filter sees events of the gauge's parent, where presses over the gauge
  // arrive.
  if (QWidget* holder = widgets_.gauge->parentWidget()) holder->installEventFilter(this);
}

RenderControls::~RenderControls() = default;

void RenderControls::VR() {
  BusyCursor busy;
  commands_->VR();
}

void RenderControls::Restore() {
  BusyCursor busy;
  commands_->Restore();
}

void RenderControls::Ang() {
  if (!commands_->askAngles()) return;
  BusyCursor busy;  // only once the prompts are answered
  commands_->showTypedAngles();
}

void RenderControls::front() {
  BusyCursor busy;
  commands_->front();
}

void RenderControls::back() {
  BusyCursor busy;
  commands_->back();
}

void RenderControls::photoRealClicked() {
  renderFinal();
}

void RenderControls::renderFinal() {
  BusyCursor busy;
  dispatcher_->VRDISP(2);
}

void RenderControls::cutRegion() {
  BusyCursor busy;
  cutting_->cutRegion(program_.roiRect);
}

void RenderControls::toMemory() {
  // The caption changes after a successful copy and stays as it was when a volume is missing.
  if (cutting_->toMemory()) widgets_.window->setWindowTitle(QStringLiteral("vol --> vol.org  done!"));
}

void RenderControls::pictureModeChanged() {
  // A section or slab starts where the bar stands: at the plane of the last depth cut.
  volumes_.slabCentre = static_cast<float>(widgets_.depthBar->value());
  if (volumes_.volumeLoaded == 0) return;
  renderFinal();
}

void RenderControls::slabThicknessChanged() {
  // The thickness has no bearing on the shaded view, so no render is spent on it there.
  if (volumes_.volumeLoaded == 0 || !projectionChosen()) return;
  renderFinal();
}

void RenderControls::walkSlab(float centre, bool dragging) {
  // Stored before the checks, so a walk refused for a running render or a missing volume still
  // leaves its centre for the next picture.
  volumes_.slabCentre = centre;
  if (volumes_.volumeLoaded == 0 || volumes_.renderBusy != 0) return;
  BusyCursor busy;
  // Held for the whole render, so that a bar movement handled during it returns above instead of
  // nesting a second one.
  volumes_.renderBusy = 1;
  dispatcher_->VRDISP(dragging ? 0 : 2);
  volumes_.renderBusy = 0;
}

// Runs for every value change of the bar, including those set by code. While the slider is held
// down in a projection mode the picture is the quick one.
void RenderControls::depthBarChanged(int value) {
  if (projectionChosen()) {
    walkSlab(static_cast<float>(value), widgets_.depthBar->isSliderDown());
    return;
  }
  // depthCut makes the same test, but doing it here avoids showing the wait cursor for a refused
  // cut.
  if (volumes_.volumeLoaded == 0 || volumes_.cutBusy == 1) return;
  BusyCursor busy;
  // The bar and the gauge each keep their own angle set, so with "fix" ticked each repeats the
  // direction of its own last unfixed cut.
  cutting_->depthCut(volumes_.sliderCutAngles, widgets_.fix->isChecked(), value);
}

void RenderControls::CUTGO() {
  if (projectionChosen()) {
    walkSlab(static_cast<float>(gaugeDepth(markerY_, gaugeRectangle())), false);
    return;
  }
  if (volumes_.volumeLoaded == 0 || volumes_.cutBusy == 1) return;
  BusyCursor busy;
  cutting_->depthCut(volumes_.gaugeCutAngles, widgets_.fix->isChecked(), gaugeDepth(markerY_, gaugeRectangle()));
}

GaugeRectangle RenderControls::gaugeRectangle() const {
  // Computed afresh on each call in window coordinates, so it follows the layout; markerY_ uses
  // the same units.
  const QPoint topLeft = widgets_.gauge->mapTo(widgets_.window, QPoint(0, 0));
  GaugeRectangle gauge;
  gauge.left = static_cast<float>(topLeft.x());
  gauge.top = static_cast<float>(topLeft.y());
  gauge.width = static_cast<float>(widgets_.gauge->width());
  gauge.height = static_cast<float>(widgets_.gauge->height());
  return gauge;
}

void RenderControls::windowPressed(QPointF position) {
  const float x = static_cast<float>(position.x());
  const float y = static_cast<float>(position.y());
  const GaugeRectangle gauge = gaugeRectangle();
  if (!insideGauge(gauge, x, y)) return;
  // The marker moves even without a loaded volume; only the cut or slab walk waits for one. With
  // the gauge at top 300 and height 128, a press at y = 332 puts the marker at 32 and gives depth
  // -128.
  markerY_ = y;
  widgets_.marker->move(0, qRound(y - gauge.top));
  if (volumes_.volumeLoaded == 1) CUTGO();
}

bool RenderControls::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress && watched == widgets_.gauge->parentWidget()) {
    auto* holder = static_cast<QWidget*>(watched);
    const auto* press = static_cast<QMouseEvent*>(event);
    // The press is relative to the holder, so the holder's offset in the window is added to match
    // gaugeRectangle.
    windowPressed(QPointF(holder->mapTo(widgets_.window, QPoint(0, 0))) + press->position());
  }
  // Returning false lets the press continue to the holder as usual.
  return false;
}

}  // namespace kestrave::volume
