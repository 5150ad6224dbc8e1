// The one line every benchmark program prints for each of its ratios, which `./orb bench` gathers into
// its closing table: "ratio: LABEL = VALUE (goal <= GOAL: met)", "(goal <= GOAL: not met)" or
// "(no goal)". Header only, for the programs built without Google Benchmark too.
#pragma once

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace orbbench {

// Three significant digits or so: a ratio of 0.04 says as much as one of 40.
inline std::string FormatRatio(double ratio) {
    char text[32];
    std::snprintf(text, sizeof text, ratio >= 100 ? "%.0f" : ratio >= 10 ? "%.1f" : "%.2f", ratio);
    return text;
}

// `goal` is the largest ratio that meets it; 0 for a ratio without one. A ratio meets its goal as printed,
// so that the line never says "0.33 ... not met" of 0.334.
inline std::string RatioLine(const std::string& label, double ratio, double goal) {
    std::string line = "ratio: " + label + " = " + FormatRatio(ratio);
    if (goal <= 0)
        return line + " (no goal)";
    const bool met = std::stod(FormatRatio(ratio)) <= goal;
    return line + " (goal <= " + FormatRatio(goal) + ": " + (met ? "met" : "not met") + ")";
}

// The median of a program's own runs (three of them, for ./orb bench's "medians of three runs").
inline double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

} // namespace orbbench
