// The fill scenes of bench_d3d8 drawn by Mesa's llvmpipe through EGL (surfaceless) and OpenGL,
// as a point of comparison: the same 800 x 640 target with a 24-bit depth buffer, the same two
// layers of 40 x 40 pixel quads with the same colours, texture coordinates and 1 / w, the same
// 256 x 256 texture with bilinear filtering, the same states. Every triangle goes in one draw
// call (llvmpipe's own best case); each frame clears and finishes. Prints the pixels a second.
// A measuring tool only, not part of the build: see README beside this file.
#include <EGL/egl.h>
#include <EGL/eglext.h>
#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

#include <chrono>
#include <ctime>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Each layer is 20 x 16 quads (800 / 40 by 640 / 40), so 320 quads, 640 triangles and 1920
// vertices a layer, 3840 vertices for both. Each layer covers the whole target, so a frame writes
// 2 x 800 x 640 pixels.
constexpr int kWidth = 800, kHeight = 640, kQuad = 40, kLayers = 2;

// Multiplying by the odd constant wraps modulo 2^32 and scatters neighbouring indices. The low 24
// bits become RGB and alpha is forced to 0xff, so every colour is opaque ARGB; Mix(0) gives
// 0xff000000.
uint32_t Mix(uint32_t i) {
    i = i * 2654435761u;
    return 0xff000000u | (i & 0x00ffffff);
}

// The layout must match the three glVertexAttribPointer calls in main, which read 4 floats at x, 4
// normalized bytes at rgba and 2 floats at u with a stride of sizeof(Vertex).
struct Vertex {
    float x, y, z, w; // clip space: the screen position times w
    uint8_t rgba[4];
    float u, v;
};

// The counter n advances by 4 for each quad, one colour for each corner, so every call builds the
// same colours in the same order.
std::vector<Vertex> Triangles() {
    std::vector<Vertex> out;
    uint32_t n = 0;
    for (int layer = 0; layer < kLayers; ++layer) {
        // Layer 0 sits at depth 0.75 and layer 1 at 0.25. Layer 1 is drawn later and is nearer, so
        // under GL_LEQUAL it passes everywhere and both layers write every pixel.
        const float z = 0.75f - 0.5f * (float)layer;
        for (int qy = 0; qy < kHeight / kQuad; ++qy)
            for (int qx = 0; qx < kWidth / kQuad; ++qx) {
                const float x0 = (float)(qx * kQuad), y0 = (float)(qy * kQuad);
                const float x1 = x0 + kQuad, y1 = y0 + kQuad;
                // w runs from 1.0 at x = 0 to 1.4 at x = 800. Position is multiplied by w, so the
                // divide gives back the same screen point, while colour and uv are interpolated
                // with a w that is not constant.
                const float w0 = 1.0f + 0.0005f * x0, w1 = 1.0f + 0.0005f * x1;
                // A 40-pixel quad spans 40 / 256 = 0.15625 of the texture. u reaches 800 / 256 =
                // 3.125 and v reaches 2.5, which is why the texture wraps with GL_REPEAT.
                const float u0 = x0 / 256, u1 = x1 / 256, v0 = y0 / 256, v1 = y1 / 256;
                struct Corner {
                    float x, y, w, u, v;
                } c[4] = {{x0, y0, w0, u0, v0},
                          {x1, y0, w1, u1, v0},
                          {x1, y1, w1, u1, v1},
                          {x0, y1, w0, u0, v1}};
                uint32_t colour[4];
                for (uint32_t& k : colour) k = Mix(n++);
                // Two triangles, (0, 1, 2) and (0, 2, 3), split each quad along its diagonal from
                // corner 0 to corner 2.
                for (int i : {0, 1, 2, 0, 2, 3}) {
                    Vertex v;
                    // Pixel centres as the software device takes them: pixel (x, y) at x, y.
                    const float nx = (c[i].x + 0.5f) / kWidth * 2 - 1;
                    // GL's y axis points up and rows count down, so y is flipped: row 0 maps to 1
                    // - 0.5 / 640 * 2 = 0.9984375.
                    const float ny = 1 - (c[i].y + 0.5f) / kHeight * 2;
                    v.x = nx * c[i].w;
                    v.y = ny * c[i].w;
                    // Depth is mapped to the range -1..1 and multiplied by w so that it survives
                    // the divide. With the default depth range the window depth comes back as z.
                    v.z = (2 * z - 1) * c[i].w;
                    v.w = c[i].w;
                    // Mix yields ARGB; the bytes are stored as R, G, B, A to match the normalized
                    // attribute read by the shader.
                    v.rgba[0] = (uint8_t)(colour[i] >> 16);
                    v.rgba[1] = (uint8_t)(colour[i] >> 8);
                    v.rgba[2] = (uint8_t)colour[i];
                    v.rgba[3] = (uint8_t)(colour[i] >> 24);
                    v.u = c[i].u;
                    v.v = c[i].v;
                    out.push_back(v);
                }
            }
    }
    return out;
}

// A failed compile prints the info log, at most 2047 characters, and ends the process with status
// 1.
GLuint Compile(GLenum type, const char* source) {
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        fprintf(stderr, "shader: %s\n", log);
        exit(1);
    }
    return s;
}

// Triangles already builds clip coordinates, so position passes straight through with no matrices.
const char* kVertexShader = R"(#version 130
in vec4 position;
in vec4 colour;
in vec2 uv;
out vec4 vColour;
out vec2 vUv;
void main() { gl_Position = position; vColour = colour; vUv = uv; }
)";

const char* kGouraud = R"(#version 130
in vec4 vColour;
in vec2 vUv;
out vec4 fragColour;
void main() { fragColour = vColour; }
)";

// The output RGB is the texel times the vertex colour; alpha comes from the texel alone.
const char* kTextured = R"(#version 130
in vec4 vColour;
in vec2 vUv;
uniform sampler2D image;
out vec4 fragColour;
void main() { vec4 t = texture(image, vUv); fragColour = vec4(t.rgb * vColour.rgb, t.a); }
)";

} // namespace

int main(int argc, char** argv) {
    const std::string scene = argc > 1 ? argv[1] : "Gouraud";
    const double seconds = argc > 2 ? atof(argv[2]) : 2.0;
    const bool textured = scene == "TexturedGouraud_DepthTest";
    if (!textured && scene != "Gouraud") {
        fprintf(stderr, "usage: llvmpipe_fill Gouraud|TexturedGouraud_DepthTest [seconds]\n");
        return 2;
    }
    // The surfaceless platform gives a display without a window system, so all drawing goes to the
    // framebuffer object below.
    auto getDisplay =
        (PFNEGLGETPLATFORMDISPLAYEXTPROC)eglGetProcAddress("eglGetPlatformDisplayEXT");
    EGLDisplay display = getDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (!eglInitialize(display, nullptr, nullptr)) {
        fprintf(stderr, "no EGL display\n");
        return 1;
    }
    eglBindAPI(EGL_OPENGL_API);
    const EGLint configAttributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE,
                                       EGL_OPENGL_BIT, EGL_NONE};
    EGLConfig config;
    EGLint configs = 0;
    // At most one config is asked for. If none match, configs stays 0 and a null config is passed
    // to eglCreateContext.
    eglChooseConfig(display, configAttributes, &config, 1, &configs);
    EGLContext context =
        eglCreateContext(display, configs ? config : nullptr, EGL_NO_CONTEXT, nullptr);
    if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
        fprintf(stderr, "no context\n");
        return 1;
    }
    // The renderer string shows which driver actually drew the run.
    fprintf(stderr, "renderer: %s\n", (const char*)glGetString(GL_RENDERER));

    GLuint fbo, colour, depth;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glGenRenderbuffers(1, &colour);
    glBindRenderbuffer(GL_RENDERBUFFER, colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kWidth, kHeight);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
    glGenRenderbuffers(1, &depth);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    // This is the 24-bit depth buffer; the 8 stencil bits are never used.
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, kWidth, kHeight);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        fprintf(stderr, "framebuffer incomplete\n");
        return 1;
    }
    glViewport(0, 0, kWidth, kHeight);

    GLuint program = glCreateProgram();
    glAttachShader(program, Compile(GL_VERTEX_SHADER, kVertexShader));
    glAttachShader(program, Compile(GL_FRAGMENT_SHADER, textured ? kTextured : kGouraud));
    // Attribute locations take effect when the program is linked, so these calls must come before
    // glLinkProgram. They match indices 0, 1 and 2 below.
    glBindAttribLocation(program, 0, "position");
    glBindAttribLocation(program, 1, "colour");
    glBindAttribLocation(program, 2, "uv");
    glLinkProgram(program);
    glUseProgram(program);

    const std::vector<Vertex> vertices = Triangles();
    GLuint buffer;
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    // The vertices are uploaded once, and every frame draws from this buffer.
    glBufferData(GL_ARRAY_BUFFER, (GLsizeiptr)(vertices.size() * sizeof(Vertex)), vertices.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex), (void*)offsetof(Vertex, x));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                          (void*)offsetof(Vertex, rgba));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), (void*)offsetof(Vertex, u));

    if (textured) {
        std::vector<uint32_t> texels(256 * 256);
        for (uint32_t y = 0; y < 256; ++y)
            for (uint32_t x = 0; x < 256; ++x) {
                // Masking with 0xc0ffffff turns Mix's alpha of 0xff into 0xc0, so every texel has
                // alpha 192. Blending is off, so that alpha only reaches the written alpha
                // channel.
                const uint32_t argb = Mix(x * 131 + y * 977) & 0xc0ffffff;
                // RGBA bytes in memory.
                texels[y * 256 + x] = ((argb >> 16) & 255) | (argb & 0xff00) |
                                      ((argb & 255) << 16) | (argb & 0xff000000u);
            }
        GLuint texture;
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 256, 256, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     texels.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
        // The sampler reads texture unit 0, where the texture above is bound.
        glUniform1i(glGetUniformLocation(program, "image"), 0);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDepthMask(GL_TRUE);
    } else {
        glDisable(GL_DEPTH_TEST);
    }
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glClearColor(0x10 / 255.0f, 0x20 / 255.0f, 0x30 / 255.0f, 1.0f);
    glClearDepth(1.0);

    // glFinish waits until the rasterization is complete, so each timed frame covers the full
    // clear and draw.
    auto frame = [&] {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glDrawArrays(GL_TRIANGLES, 0, (GLsizei)vertices.size());
        glFinish();
    };
    // Five untimed frames keep first-use work out of the measured figures.
    for (int i = 0; i < 5; ++i) frame();
    using Clock = std::chrono::steady_clock;
    // Processor time as well as wall time: on a busy machine the processor time a frame is
    // the steadier figure (every thread of the process counts).
    auto processorSeconds = [] {
        timespec t;
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
    };
    const double processorStart = processorSeconds();
    const auto start = Clock::now();
    long frames = 0;
    double elapsed = 0;
    // Only whole frames run. The last one may run past the limit, and elapsed is read after it, so
    // the rates use the real time taken.
    while (elapsed < seconds) {
        frame();
        ++frames;
        elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    }
    // A frame counts 2 x 800 x 640 = 1,024,000 pixels. For example, 500 frames in 2.0 s gives
    // 256.0 M px/s and 4.000 ms/frame.
    const double pixels = (double)kLayers * kWidth * kHeight * frames;
    const double processor = processorSeconds() - processorStart;
    printf("%s llvmpipe %.1f M px/s %.3f ms/frame cpu %.3f ms/frame\n", scene.c_str(),
           pixels / elapsed / 1e6, elapsed / frames * 1e3, processor / frames * 1e3);
    eglTerminate(display);
    return 0;
}
