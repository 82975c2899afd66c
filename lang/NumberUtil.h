// Small numeric helpers of the class library.
#pragma once

namespace lang {

// Decimal text to an integer, stopping at the first character that is not a digit.
int parseInt(const char* text);
// The smaller and the larger of two values; on a tie each returns its second argument.
double minDouble(double a, double b);
double maxDouble(double a, double b);

} // namespace lang
