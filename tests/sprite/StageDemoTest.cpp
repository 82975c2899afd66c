// End to end: the stage's demonstration program under SDL's offscreen driver drives itself through
// hovering, clicking and click-on-release buttons, a disabled button, dragging a dialog and two
// mask transitions between its screens, comparing screen captures with a tolerance.
#include "tests/support/DemoScript.h"

TEST(StageDemoTest, ScriptedRunUnderTheOffscreenDriverPasses) {
    demotest::runDemoScript("stage_demo");
}
