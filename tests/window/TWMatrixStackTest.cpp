// The Direct3D graphics' transform stack and its matrix routines.
#include "window/TWMatrixStack.h"
#include "window/MatrixMath.h"

#include "platform/kernel/kernel_testing.h"

#include <gtest/gtest.h>

namespace {

void mapped(const D3DMATRIX& m, float x, float y, float* outX, float* outY) {
    float z;
    window::matrix::transformPoint(m, x, y, 0.0f, outX, outY, &z);
}

} // namespace

TEST(TWMatrixStackTest, OperationsMultiplyOnTheRightOfTheTop) {
    window::TWMatrixStack stack;
    stack.push();
    stack.translate(10.0f, 20.0f);
    stack.scale(2.0f, 3.0f);
    stack.rotate(90.0f);
    // p' = T S R p: (1, 0) rotates to (0, 1), scales to (0, 3), moves to (10, 23).
    float x, y;
    mapped(*stack.getTop(), 1.0f, 0.0f, &x, &y);
    EXPECT_NEAR(x, 10.0f, 1e-5);
    EXPECT_NEAR(y, 23.0f, 1e-5);
    // A pushed entry starts as a copy; popping it brings the previous transform back.
    stack.push();
    stack.loadIdentity();
    mapped(*stack.getTop(), 1.0f, 0.0f, &x, &y);
    EXPECT_NEAR(x, 1.0f, 1e-6);
    stack.pop();
    mapped(*stack.getTop(), 0.0f, 0.0f, &x, &y);
    EXPECT_NEAR(x, 10.0f, 1e-6);
    EXPECT_NEAR(y, 20.0f, 1e-6);
}

TEST(TWMatrixStackTest, EmptyStackOperationsPrintAndChangeNothing) {
    kernel_testing::DebugCapture capture;
    window::TWMatrixStack stack;
    stack.translate(1.0f, 1.0f);
    EXPECT_EQ(stack.getTop(), nullptr);
    stack.pop();
    EXPECT_EQ(capture.text(), "Error!  Trying to get a matrix from empty stack!\n"
                              "Error!  Trying to get a matrix from empty stack!\n"
                              "Warning!  Trying to pop matrix from empty stack!\n");
    stack.push(); // from an empty stack: identity
    float x, y;
    mapped(*stack.getTop(), 5.0f, 6.0f, &x, &y);
    EXPECT_EQ(x, 5.0f);
    EXPECT_EQ(y, 6.0f);
}

TEST(TWMatrixStackTest, ComposeScalesRotatesThenMoves) {
    D3DMATRIX m;
    window::matrix::compose(100.0f, 50.0f, -1.0f, 2.0f, 0.0f, &m);
    float x, y;
    mapped(m, 3.0f, 4.0f, &x, &y);
    EXPECT_EQ(x, 97.0f);
    EXPECT_EQ(y, 58.0f);
    float a[3] = {1, 0, 0}, b[3] = {0, 1, 0}, c[3];
    window::matrix::cross(a, b, c);
    EXPECT_EQ(c[2], 1.0f);
    EXPECT_EQ(window::matrix::length(3, 4, 0), 5.0f);
}
