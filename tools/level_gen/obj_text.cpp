/*
 * Formats faces as OBJ text: face() passes its coordinates through objNumber and points the face
 * at the lines it has just written, so the running counts must stay in step with the stream.
 */
#include "tools/level_gen/obj_text.h"

#include <cstdio>

std::string objNumber(double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.4f", value);
    std::string s = buffer;
    while (!s.empty() && s.back() == '0') s.pop_back();
    // 10.0000 has become "10." here; stripping stopped at the point, so the zero in 10 survives.
    if (!s.empty() && s.back() == '.') s.pop_back();
    if (s == "-0") s = "0";
    return s;
}

void ObjText::face(const std::array<ObjPoint, 4>& corners, const std::array<ObjUv, 4>& uvs, ObjPoint normal) {
    for (const ObjPoint& c : corners)
        out << "v " << objNumber(c.x) << " " << objNumber(c.y) << " " << objNumber(c.z) << "\n";
    for (const ObjUv& t : uvs) out << "vt " << objNumber(t.u) << " " << objNumber(t.v) << "\n";
    out << "vn " << objNumber(normal.x) << " " << objNumber(normal.y) << " " << objNumber(normal.z) << "\n";
    out << "f";
    for (int i = 0; i < 4; ++i) out << " " << nextVertex + i << "/" << nextVertex + i << "/" << nextNormal;
    out << "\n";
    nextVertex += 4;
    nextNormal += 1;
    ++faces;
}
