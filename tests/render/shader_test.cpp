// Shader programs: every asset program builds on the real driver, and each
// failure prints its message while the program object survives.
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include "render/lights.h"
#include "render/shader.h"
#include "support/gl_context.h"

namespace {

// Asks the driver for the link status, so the tests can check the Shader's own `linked` flag
// against it.
bool linked(unsigned int program) {
    GLint status = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &status);
    return status == GL_TRUE;
}

// This pair exchanges nothing but gl_Position, so it links, and a failure in the tests below comes
// from the stage put in place of one of them.
const char* kVertex = "#version 440 core\nlayout(location=0) in vec3 p;\nvoid main(){gl_Position=vec4(p,1.0);}\n";
const char* kFragment = "#version 440 core\nout vec4 c;\nvoid main(){c=vec4(1.0);}\n";

}  // namespace

TEST(Shader, EveryGameProgramCompilesAndLinks) {
    // Locals are destroyed in reverse order, so the context outlives the Shaders built after it.
    GlContext gl;
    ASSERT_TRUE(gl.ok());
    InAssetsDir assets;
    testing::internal::CaptureStdout();
    Shader programs[] = {
        Shader("brightness_vs.txt", "brightness_fs.txt"),
        makeLightingShader("basicShader_vs.txt", "basicShader_fs.txt"),
        Shader("depth_vs.txt", "depth_fs.txt"),
        Shader("omni_depth_vs.txt", "omni_depth_fs.txt", "omni_depth_gs.txt", false),
        Shader("partRender_vs.txt", "partRender_fs.txt", "partRender_gs.txt", false),
        Shader("text_vs.txt", "text_fs.txt"),
    };
    // With true as the last argument the constructor leaves linking to the caller, which the
    // captured outputs need: GL takes their names into account only at the next link.
    Shader update("ps_update_vs.txt", "ps_update_fs.txt", "ps_update_gs.txt", true);
    EXPECT_FALSE(linked(update.program));  // deferred: nothing linked yet
    EXPECT_FALSE(update.linked);
    const char* outputs[] = {"T", "P", "V", "A"};
    // Must come before glLinkProgram. The order of the names is the order of the values within a
    // captured vertex, and the count must match the array.
    glTransformFeedbackVaryings(update.program, 4, outputs, GL_INTERLEAVED_ATTRIBS);
    glLinkProgram(update.program);
    // glLinkProgram knows only the GL handle, so it is this call that turns `update.linked` from
    // false to true; it would also print a link error into the captured output.
    update.checkErrors(update.program, "PROGRAM");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

    for (const Shader& shader : programs) {
        EXPECT_TRUE(linked(shader.program));
        EXPECT_TRUE(shader.linked) << "the program says so itself";
    }
    EXPECT_TRUE(linked(update.program));
    EXPECT_TRUE(update.linked);
    GLint stride = 0;
    // The query returns the buffer mode, so `stride` holds an enum here and not a number of bytes.
    glGetProgramiv(update.program, GL_TRANSFORM_FEEDBACK_BUFFER_MODE, &stride);
    EXPECT_EQ(stride, GL_INTERLEAVED_ATTRIBS);
}

TEST(Shader, FailuresPrintTheirMessageAndLeaveAProgram) {
    GlContext gl;
    ASSERT_TRUE(gl.ok());
    TempDir dir;
    dir.write("good_vs.txt", kVertex);
    dir.write("good_fs.txt", kFragment);
    // The missing semicolon and closing brace make this stage fail when compiled, before linking
    // matters.
    dir.write("broken_fs.txt", "#version 440 core\nout vec4 c;\nvoid main(){c=vec4(1.0)\n");
    // Compiles on its own but reads an output the vertex stage never writes.
    dir.write("unlinked_fs.txt",
              "#version 440 core\nin vec3 missing;\nout vec4 c;\nvoid main(){c=vec4(missing,1.0);}\n");

    {
        SCOPED_TRACE("missing file: one file message, then the empty stages fail");
        testing::internal::CaptureStdout();
        Shader shader(dir.file("good_vs.txt").c_str(), dir.file("absent_fs.txt").c_str());
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(out.find("SHADER FILE ERROR::COULD NOT READ FILE\n"), 0u);
        // Searching from 1 skips the message found at 0, so npos means it was printed once.
        EXPECT_EQ(out.find("SHADER FILE ERROR", 1), std::string::npos);
        // good_vs.txt is valid, yet its stage fails too: one unreadable file leaves both sources
        // empty.
        EXPECT_NE(out.find("SHADER_COMPILATION_ERROR: VERTEX\n"), std::string::npos);
        EXPECT_NE(shader.program, 0u);
    }
    {
        SCOPED_TRACE("syntax error in the fragment stage");
        testing::internal::CaptureStdout();
        Shader shader(dir.file("good_vs.txt").c_str(), dir.file("broken_fs.txt").c_str());
        std::string out = testing::internal::GetCapturedStdout();
        // Position 0 also shows that the vertex stage printed nothing before it.
        EXPECT_EQ(out.find("SHADER_COMPILATION_ERROR: FRAGMENT\n"), 0u);
        EXPECT_NE(out.find("LINKING_ERROR PROGRAM: " + std::to_string(shader.program) + "\n"),
                  std::string::npos);
        EXPECT_NE(shader.program, 0u);
        EXPECT_FALSE(shader.linked);
    }
    {
        SCOPED_TRACE("stages compile but do not link");
        testing::internal::CaptureStdout();
        Shader shader(dir.file("good_vs.txt").c_str(), dir.file("unlinked_fs.txt").c_str());
        std::string out = testing::internal::GetCapturedStdout();
        // Nothing comes before the link message, so both stages compiled.
        EXPECT_EQ(out.find("LINKING_ERROR PROGRAM: " + std::to_string(shader.program) + "\n"), 0u);
        EXPECT_FALSE(linked(shader.program));
        EXPECT_FALSE(shader.linked);
    }
}

TEST(Shader, LongLogIsCutToTheBuffer) {
    GlContext gl;
    ASSERT_TRUE(gl.ok());
    TempDir dir;
    std::string source = "#version 440 core\nout vec4 c;\nvoid main(){\n";
    // The log must overflow the buffer: if all 200 names of 16 or more characters are reported,
    // that is at least 3200.
    for (int i = 0; i < 200; ++i) source += "c = undefined_name_" + std::to_string(i) + ";\n";
    source += "}\n";
    dir.write("good_vs.txt", kVertex);
    dir.write("noisy_fs.txt", source);
    testing::internal::CaptureStdout();
    Shader shader(dir.file("good_vs.txt").c_str(), dir.file("noisy_fs.txt").c_str());
    std::string out = testing::internal::GetCapturedStdout();
    std::string header = "SHADER_COMPILATION_ERROR: FRAGMENT\n";
    ASSERT_EQ(out.find(header), 0u);
    size_t logEnd = out.find("\nLINKING_ERROR");
    // Without this stop, npos would enter the subtraction below as a huge number.
    ASSERT_NE(logEnd, std::string::npos);
    // GL ends the log with a null inside the given size, so 1023 characters fill a buffer of 1024.
    // The header has 35, which puts logEnd at 1058.
    EXPECT_EQ(logEnd - header.size(), 1023u);
}
