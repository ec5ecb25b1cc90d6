// A real OpenGL 4.4 core context for tests (llvmpipe under Xvfb).
#pragma once

#include <string>
#include <vector>

struct GLFWwindow;

// Opens a hidden window with the game's context settings and makes it current;
// closes it again when the test ends.  ok() is false when no display or no
// 4.x core context could be had.
class GlContext {
public:
    // samples: of the window's own framebuffer (0: one per pixel).
    explicit GlContext(int width = 1000, int height = 800, bool visible = false, int samples = 0);
    ~GlContext();
    GlContext(const GlContext&) = delete;
    GlContext& operator=(const GlContext&) = delete;

    bool ok() const { return window != nullptr; }
    GLFWwindow* window = nullptr;
};

// For a fixture's SetUp when its context is missing: the test fails, so that
// a broken display cannot turn the GL tests green.  Only a developer who
// asks for it with NUBO_ALLOW_NO_GL=1 gets a skip instead.  Return from
// SetUp right after it.
void reportMissingGl();

// RGBA pixels of the current read framebuffer, bottom row first.
std::vector<unsigned char> readPixels(int x, int y, int width, int height);

// Runs the test body inside the assets folder (shader files, config.txt) and
// goes back to the previous folder afterwards.
class InAssetsDir {
public:
    InAssetsDir();
    explicit InAssetsDir(const std::string& dir);
    ~InAssetsDir();

private:
    std::string previous;
};

// A fresh empty folder under the system temp folder, removed at the end.
class TempDir {
public:
    TempDir();
    ~TempDir();
    std::string path;
    std::string file(const std::string& name) const { return path + "/" + name; }
    void write(const std::string& name, const std::string& content) const;
};
