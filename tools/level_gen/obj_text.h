// The level's OBJ text, a face at a time: the level's own objects and the
// way decorations written after them share one number format and one way of
// counting vertices and normals, so the file reads as one.
#pragma once

#include <array>
#include <sstream>
#include <string>

struct ObjPoint {
    double x, y, z;
};
struct ObjUv {
    double u, v;
};

// At most four decimals, no trailing zeros, never "-0".
std::string objNumber(double value);

class ObjText {
public:
    // Vertex and normal numbers go on from the counts already written.
    explicit ObjText(int verticesBefore = 0, int normalsBefore = 0)
        : nextVertex(verticesBefore + 1), nextNormal(normalsBefore + 1) {}

    void line(const std::string& text) { out << text << "\n"; }
    void object(const std::string& name, const std::string& material) {
        out << "o " << name << "\n" << "usemtl " << material << "\n";
    }
    // One four-corner face with one normal; corners bottom-left,
    // bottom-right, top-right, top-left as a viewer in front sees them.
    void face(const std::array<ObjPoint, 4>& corners, const std::array<ObjUv, 4>& uvs, ObjPoint normal);

    int faceCount() const { return faces; }
    std::string text() const { return out.str(); }

private:
    std::ostringstream out;
    int nextVertex, nextNormal;
    int faces = 0;
};
