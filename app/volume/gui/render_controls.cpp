#include "volume/gui/render_controls.h"

#include <QEvent>
#include <QMouseEvent>

#include "volume/gui/busy_cursor.h"

namespace kestrave::volume {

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
  widgets_.depthBar->setRange(-256, 256);
  connect(widgets_.depthBar, &QScrollBar::valueChanged, this, [this](int value) { depthBarChanged(value); });
  // The gauge takes no pointer itself: presses over it reach the widget it sits on.
  markerY_ = gaugeRectangle().top + static_cast<float>(widgets_.marker->y());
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
  if (cutting_->toMemory()) widgets_.window->setWindowTitle(QStringLiteral("vol --> vol.org  done!"));
}

void RenderControls::depthBarChanged(int value) {
  if (volumes_.volumeLoaded == 0 || volumes_.cutBusy == 1) return;
  BusyCursor busy;
  cutting_->depthCut(volumes_.sliderCutAngles, widgets_.fix->isChecked(), value);
}

void RenderControls::CUTGO() {
  if (volumes_.volumeLoaded == 0 || volumes_.cutBusy == 1) return;
  BusyCursor busy;
  cutting_->depthCut(volumes_.gaugeCutAngles, widgets_.fix->isChecked(), gaugeDepth(markerY_, gaugeRectangle()));
}

GaugeRectangle RenderControls::gaugeRectangle() const {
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
  markerY_ = y;
  widgets_.marker->move(0, qRound(y - gauge.top));
  if (volumes_.volumeLoaded == 1) CUTGO();
}

bool RenderControls::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress && watched == widgets_.gauge->parentWidget()) {
    auto* holder = static_cast<QWidget*>(watched);
    const auto* press = static_cast<QMouseEvent*>(event);
    windowPressed(QPointF(holder->mapTo(widgets_.window, QPoint(0, 0))) + press->position());
  }
  return false;
}

}  // namespace kestrave::volume
