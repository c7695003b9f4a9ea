#pragma once

class QWidget;

namespace app {

enum class StepPage { Photo, Theme, Publish };

// The pages of the three steps. A step whose real page is not built yet gets a plain page
// that says so; the real pages plug in here, in StepPages.cpp.
QWidget* CreateStepPage(StepPage step, QWidget* parent);
// Whether CreateStepPage gives the real page of `step`.
bool IsRealStepPage(StepPage step);

}  // namespace app
