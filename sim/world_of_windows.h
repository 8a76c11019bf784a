#pragma once
// A world of many plain windows, as JSON world text: what the counts and
// timings at a given number of windows start from, in process and out.

#include <sstream>
#include <string>

namespace korvix::sim {

// `windows` windows on one display, four to an application, each
// application's windows side by side.
inline std::string world_of_windows(int windows) {
    std::ostringstream out;
    out << R"({"displays":[{"width":1728,"height":1117,"menuBarHeight":37}],"trusted":true,"apps":[)";
    for (int app = 0; app * 4 < windows; ++app) {
        if (app > 0) out << ',';
        out << R"({"bundleId":"com.example.app)" << app << R"(","name":"App )" << app << R"(","windows":[)";
        for (int w = 0; w < 4 && app * 4 + w < windows; ++w) {
            const int i = app * 4 + w;
            if (w > 0) out << ',';
            out << R"({"title":"Window )" << i << R"(","frame":[)" << (i % 50) * 20 << ',' << 40 + (i / 50) * 20
                << ",800,600]}";
        }
        out << "]}";
    }
    out << "]}";
    return out.str();
}

}  // namespace korvix::sim
