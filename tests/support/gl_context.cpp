#include "support/gl_context.h"

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <epoxy/gl.h>
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>
#include <unistd.h>

GlContext::GlContext(int width, int height, bool visible, int samples) {
    // Opening the X display now and then fails for a moment under load
    // ("Resource temporarily unavailable"); try a few times.
    bool initialised = false;
    for (int attempt = 0; attempt < 20 && !initialised; ++attempt) {
        initialised = glfwInit();
        if (!initialised) usleep(50000);
    }
    if (!initialised) return;
    glfwDefaultWindowHints();
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 4);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 4);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    glfwWindowHint(GLFW_VISIBLE, visible ? GLFW_TRUE : GLFW_FALSE);
    glfwWindowHint(GLFW_SAMPLES, samples);
    for (int attempt = 0; attempt < 5 && !window; ++attempt)
        window = glfwCreateWindow(width, height, "nubo-test", nullptr, nullptr);
    if (!window) return;
    glfwMakeContextCurrent(window);
    if (epoxy_gl_version() < 40) {
        glfwDestroyWindow(window);
        window = nullptr;
        return;
    }
    glViewport(0, 0, width, height);
}

GlContext::~GlContext() {
    if (window) glfwDestroyWindow(window);
    glfwTerminate();
}

void reportMissingGl() {
    const char* allow = std::getenv("NUBO_ALLOW_NO_GL");
    if (allow && std::string(allow) == "1") GTEST_SKIP() << "no GL context (NUBO_ALLOW_NO_GL=1)";
    FAIL() << "no GL context: no display, or no OpenGL 4.4 core context on it "
              "(NUBO_ALLOW_NO_GL=1 skips instead)";
}

std::vector<unsigned char> readPixels(int x, int y, int width, int height) {
    std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

InAssetsDir::InAssetsDir() : InAssetsDir(NUBO_ASSETS_DIR) {}

InAssetsDir::InAssetsDir(const std::string& dir) {
    char buffer[PATH_MAX];
    if (getcwd(buffer, sizeof(buffer))) previous = buffer;
    if (chdir(dir.c_str()) != 0) std::abort();
}

InAssetsDir::~InAssetsDir() {
    if (!previous.empty() && chdir(previous.c_str()) != 0) std::abort();
}

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "nubo-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    path = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

void TempDir::write(const std::string& name, const std::string& content) const {
    std::ofstream out(file(name), std::ios::binary);
    out << content;
}
