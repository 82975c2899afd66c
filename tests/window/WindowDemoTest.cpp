// End to end: the demonstration program under SDL's offscreen driver drives itself through a
// click on its child, a drag out of the window under capture, a timer set from another thread and
// full screen on and off with clicks mapped back, comparing screen captures with a tolerance.
#include "tests/support/DemoScript.h"

TEST(WindowDemoTest, ScriptedRunUnderTheOffscreenDriverPasses) {
    demotest::runDemoScript("window_demo");
}
