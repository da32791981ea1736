#include "engine/render/display.h"

#include <epoxy/gl.h>
#include <stb_image_write.h>
#include "sdl_api.h"

#include <algorithm>
#include <cstdlib>
#include <map>

#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/prefs/prefs.h"
#include "engine/prefs/settings.h"
#include "engine/ui/gui.h"
#include "engine/ui/ui.h"
#include "gl_loader.h"
#include "gl_renderer.h"
#include "render_system.h"
#include "touch_controls.h"

namespace engine::render {

Color Image::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return Color{0, 0, 0, 0};
    const std::uint8_t* p =
        &rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) *
              4];
    return Color{p[0] / 255.f, p[1] / 255.f, p[2] / 255.f, p[3] / 255.f};
}

bool Image::savePng(const std::string& path) const {
    if (width <= 0 || height <= 0 ||
        !stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4)) {
        log::error("Cannot write the screenshot '" + path + "'");
        return false;
    }
    return true;
}

bool displayAvailable() {
#if defined(__ANDROID__)
    return true;
#else
    auto set = [](const char* v) {
        const char* s = std::getenv(v);
        return s && *s;
    };
    return set("DISPLAY") || set("WAYLAND_DISPLAY");
#endif
}

std::string systemFontFile() {
    return detail::findFontFile();
}

namespace {

std::optional<Key> keyOf(SDL_Scancode s) {
    if (s >= SDL_SCANCODE_A && s <= SDL_SCANCODE_Z)
        return static_cast<Key>(static_cast<int>(Key::A) + (s - SDL_SCANCODE_A));
    if (s >= SDL_SCANCODE_1 && s <= SDL_SCANCODE_9)
        return static_cast<Key>(static_cast<int>(Key::Num1) + (s - SDL_SCANCODE_1));
    switch (s) {
        case SDL_SCANCODE_0:
            return Key::Num0;
        case SDL_SCANCODE_SPACE:
            return Key::Space;
        case SDL_SCANCODE_ESCAPE:
            return Key::Escape;
        case SDL_SCANCODE_RETURN:
            return Key::Return;
        case SDL_SCANCODE_TAB:
            return Key::Tab;
        case SDL_SCANCODE_BACKSPACE:
            return Key::Backspace;
        case SDL_SCANCODE_LSHIFT:
            return Key::LeftShift;
        case SDL_SCANCODE_RSHIFT:
            return Key::RightShift;
        case SDL_SCANCODE_LCTRL:
            return Key::LeftCtrl;
        case SDL_SCANCODE_RCTRL:
            return Key::RightCtrl;
        case SDL_SCANCODE_UP:
            return Key::Up;
        case SDL_SCANCODE_DOWN:
            return Key::Down;
        case SDL_SCANCODE_LEFT:
            return Key::Left;
        case SDL_SCANCODE_RIGHT:
            return Key::Right;
        default:
            return std::nullopt;
    }
}

// The desktop keys of the virtual buttons (README "How to play").
const char* virtualButtonOf(SDL_Scancode s) {
    switch (s) {
        case SDL_SCANCODE_E:
            return "E";
        case SDL_SCANCODE_Q:
            return "EE";
        case SDL_SCANCODE_SPACE:
            return "Jump";
        case SDL_SCANCODE_R:
            return "R";
        case SDL_SCANCODE_I:
            return "item";
        case SDL_SCANCODE_M:
            return "Menu";
        case SDL_SCANCODE_P:
            return "PlayPause";
        case SDL_SCANCODE_Z:
            return "left";
        case SDL_SCANCODE_C:
            return "right";
        case SDL_SCANCODE_X:
            return "X";
        case SDL_SCANCODE_RETURN:
            return "watch";
        case SDL_SCANCODE_BACKSPACE:
            return "exit";
        default:
            return nullptr;
    }
}

constexpr int kMouseFinger = 1 << 20;

// GPU time of whole frames from the driver's timer queries (desktop GL 3.3, or GL ES with
// EXT_disjoint_timer_query), read a few frames later so the CPU never waits for the GPU.
class GpuTimer {
public:
    void init(bool gles) {
        gles_ = gles;
        on_ = gles ? epoxy_has_gl_extension("GL_EXT_disjoint_timer_query")
                   : epoxy_gl_version() >= 33 || epoxy_has_gl_extension("GL_ARB_timer_query");
        if (on_) glGenQueries(kRing, queries_);
    }
    /// Frees the queries (while the context is still current).
    void release() {
        if (on_) glDeleteQueries(kRing, queries_);
        on_ = false;
    }
    void begin() {
        if (!on_) return;
        // The oldest query of the ring is read (when it is done) and then reused for this frame.
        if (pending_[next_]) read(next_);
        glBeginQuery(kTimeElapsed, queries_[next_]);
    }
    void end() {
        if (!on_) return;
        glEndQuery(kTimeElapsed);
        pending_[next_] = true;
        next_ = (next_ + 1) % kRing;
    }
    /// Milliseconds of the latest measured frame; -1 without timer queries (or before the first).
    double lastMs() const { return on_ ? last_ : -1; }

private:
    static constexpr int kRing = 4;
    static constexpr GLenum kTimeElapsed = 0x88BF;  // GL_TIME_ELAPSED, GL_TIME_ELAPSED_EXT
    void read(int i) {
        GLint ready = 0;
        glGetQueryObjectiv(queries_[i], GL_QUERY_RESULT_AVAILABLE, &ready);
        if (!ready) glFinish();  // the ring ran ahead of a slow GPU: wait rather than lose the figure
        GLuint64 ns = 0;
        if (gles_)
            glGetQueryObjectui64vEXT(queries_[i], GL_QUERY_RESULT, &ns);
        else
            glGetQueryObjectui64v(queries_[i], GL_QUERY_RESULT, &ns);
        pending_[i] = false;
        // A disjoint operation (a power-state change) makes the figure meaningless: keep the last one.
        GLint disjoint = 0;
        if (gles_) glGetIntegerv(0x8FBB /* GL_GPU_DISJOINT_EXT */, &disjoint);
        // The first frames' figures are skipped: some drivers (Mesa's llvmpipe) time the first query
        // from the context's start.
        if (!disjoint && ++read_ > kRing) last_ = static_cast<double>(ns) * 1e-6;
    }
    bool on_ = false, gles_ = false;
    GLuint queries_[kRing] = {};
    bool pending_[kRing] = {};
    int next_ = 0, read_ = 0;
    double last_ = -1;
};

}  // namespace

struct Display::Impl final : detail::FrameDrawer {
    Engine* eng = nullptr;
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    bool gles = false;
    bool offscreen = false;
    bool touchControlsOn = true;
    bool uiOn = true;
    int w = 0, h = 0;
    float dpiOverride = 0;
    int safeOverride[4] = {0, 0, 0, 0};
    std::unique_ptr<detail::GlRenderer> renderer = std::make_unique<detail::GlRenderer>();
    detail::TouchControls controls;
    FrameStats lastStats;
    GpuTimer gpu;
    std::string overlay;
    std::string textError;  // why no font can be used ("" when texts are drawn)
    bool closed = false;
    bool mouseLook = false;
    bool lastLocked = false;
    bool mouseCaptured = false;  // the left button went down on a control
    // Fingers: SDL's ids mapped to the smallest free small ids, as phones number touches.
    struct Finger {
        int id;
        Vec2 pos, start, prev;
        bool captured;
        bool began = true, ended = false;
    };
    std::map<SDL_FingerID, Finger> fingers;
    bool held[SDL_NUM_SCANCODES] = {};

    ~Impl() override {
        sdl().DelEventWatch(&Impl::watchAppEvents, this);
        if (eng)
            if (auto* sys = eng->service<detail::RenderSystem>(); sys && sys->drawer() == this) {
                sys->setDrawer(nullptr);
                sys->useControls(nullptr);
            }
        if (context) {
            renderer.reset();  // GL objects go while the context is current
            gpu.release();
            sdl().GL_DeleteContext(context);
        }
        if (window) sdl().DestroyWindow(window);
        sdl().QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    }

    Engine& engine() { return *eng; }

    // What besides the touch controls is under a pointer: the GUI's buttons and windows of the last
    // repaint, then the retained UI.
    detail::Under under(Vec2 p) { return detail::underPoint(engine(), p); }

    int freeFingerId() const {
        for (int id = 0;; ++id)
            if (std::none_of(fingers.begin(), fingers.end(), [&](auto& f) { return f.second.id == id; }))
                return id;
    }

    void drawFrame() override {
        renderer->beginFrame();
        gpu.begin();
        const Prefs* prefs = engine().service<Prefs>();
        const PlayerSettings settings = prefs ? readSettings(*prefs) : PlayerSettings{};
        renderer->setPostEffects(settings.postEffects);
        renderer->setGamma(settings.brightness);
        controls.setMirrored(settings.leftHanded);
        Scene* s = engine().activeScene();
        renderer->drawScene(s, w, h);
        renderer->begin2D(w, h);
        if (uiOn) {
            if (auto* ui = engine().service<ui::Ui>()) renderer->drawList(ui->drawList());
            if (auto* gui = engine().service<ui::Gui>()) renderer->drawList(gui->drawList());
        }
        if (touchControlsOn && s) {
            if (auto* ui = engine().service<ui::Ui>())
                controls.layout(shownControls(*s), ui->metrics());
            else
                controls.layout(shownControls(*s), w, h);
            drawControls();
        }
        if (!overlay.empty()) {
            const float size = std::max(14.f, float(h) / 45.f);
            renderer->rect({4, 4, size * 0.55f * float(overlay.size()) + 12, size * 1.5f},
                           Color{0, 0, 0, 0.6f});
            renderer->text({10, 4, float(w), size * 1.5f}, {ui::TextRun{overlay, size}},
                           ui::TextAlign::MiddleLeft, Color{1, 1, 0.6f, 1});
        }
        renderer->end2D();
        gpu.end();
        renderer->stats().gpuMs = gpu.lastMs();
        lastStats = renderer->stats();
    }

    // Each control sits on a dark backing with a dark rim and its label has a dark outline, so it
    // reads on pale walls and fog as well as on black.
    void drawControls() {
        const Color base{1, 1, 1, 0.08f}, knob{1, 1, 1, 0.25f}, ring{1, 1, 1, 0.14f}, down{1, 1, 1, 0.35f};
        const Color label{1, 1, 1, 0.9f}, backing{0.02f, 0.02f, 0.03f, 0.5f}, rim{0, 0, 0, 0.6f},
            outline{0, 0, 0, 0.75f};
        auto circle = [&](Vec2 c, float r, Color col) {
            renderer->disc({c.x - r, c.y - r, 2 * r, 2 * r}, col);
        };
        auto backed = [&](Vec2 c, float r, Color col) {
            const float edge = std::max(1.5f, r * 0.06f);
            circle(c, r + edge, rim);
            circle(c, r, backing);
            circle(c, r, col);
        };
        if (controls.hasStick()) {
            const Vec2 c = controls.stickCentre();
            const float r = controls.stickRadius();
            backed(c, r, base);
            backed(c + controls.stickKnob(), r * 0.42f, knob);
        }
        for (const auto& b : controls.buttons()) {
            if (!b.shown) continue;
            backed(b.centre, b.radius, b.finger >= 0 ? down : ring);
            // A longer label ("Go through") gets a smaller size so it stays inside its button.
            const float len = static_cast<float>(std::max<std::size_t>(b.label.size(), 1));
            const float size = std::min(b.radius * 0.6f, b.radius * 3.4f / len);
            const ui::Rect box{b.centre.x - b.radius, b.centre.y - b.radius, 2 * b.radius, 2 * b.radius};
            const std::vector<ui::TextRun> runs{ui::TextRun{b.label, size}};
            const float o = std::max(1.f, size * 0.06f);
            for (const Vec2 d : {Vec2(-o, 0), Vec2(o, 0), Vec2(0, -o), Vec2(0, o)})
                renderer->text({box.x + d.x, box.y + d.y, box.w, box.h}, runs, ui::TextAlign::MiddleCenter,
                               outline);
            renderer->text(box, runs, ui::TextAlign::MiddleCenter, label);
        }
    }

    void updateSize() {
        int dw = 0, dh = 0;
        sdl().GL_GetDrawableSize(window, &dw, &dh);
        if (dw <= 0 || dh <= 0) sdl().GetWindowSize(window, &dw, &dh);
        w = std::max(dw, 1);
        h = std::max(dh, 1);
        engine().setScreenSize(w, h);
        updateSafeArea();
    }

    // The part of the window inside the display's usable bounds (the screen less the system's bars), in
    // drawable pixels, and the display's density. SDL 2 reports no notch insets; the app asks Android to
    // keep the drawing clear of them (docs/android.md).
    void updateSafeArea() {
        ScreenSafeArea a{0, 0, w, h, 160};
        const int display = std::max(sdl().GetWindowDisplayIndex(window), 0);
        float ddpi = 0;
        if (sdl().GetDisplayDPI(display, &ddpi, nullptr, nullptr) == 0 && ddpi > 0) a.dpi = ddpi;
        SDL_Rect usable, win;
        sdl().GetWindowPosition(window, &win.x, &win.y);
        sdl().GetWindowSize(window, &win.w, &win.h);
        SDL_Rect in;
        // The offscreen driver's display is no screen: only bounds a test gives it by the hint count.
        const char* hint = sdl().GetHint(SDL_HINT_DISPLAY_USABLE_BOUNDS);
        const bool bounded = !offscreen || (hint && *hint);
        if (bounded && sdl().GetDisplayUsableBounds(display, &usable) == 0 && win.w > 0 && win.h > 0 &&
            sdl().IntersectRect(&usable, &win, &in)) {
            const float sx = float(w) / float(win.w), sy = float(h) / float(win.h);
            a.x = int(std::lround(float(in.x - win.x) * sx));
            a.y = int(std::lround(float(in.y - win.y) * sy));
            a.w = int(std::lround(float(in.w) * sx));
            a.h = int(std::lround(float(in.h) * sy));
        }
        if (dpiOverride > 0) a.dpi = dpiOverride;
        if (safeOverride[2] > 0 && safeOverride[3] > 0) {
            // Kept inside the window.
            a.x = std::clamp(safeOverride[0], 0, w - 1);
            a.y = std::clamp(safeOverride[1], 0, h - 1);
            a.w = std::min(safeOverride[2], w - a.x);
            a.h = std::min(safeOverride[3], h - a.y);
        }
        engine().setSafeArea(a);
    }

    // The platform's lifecycle events are handled the moment SDL sees them, not when the queue is next
    // read: a phone may end the application soon after it went to the background. On Android this runs
    // on the thread of the Java activity; the engine waits for the frame in progress.
    static int SDLCALL watchAppEvents(void* self, SDL_Event* e) {
        auto* m = static_cast<Impl*>(self);
        switch (e->type) {
            case SDL_APP_WILLENTERBACKGROUND:
                m->eng->appEvent(AppEvent::Background);
                break;
            case SDL_APP_DIDENTERFOREGROUND:
                m->eng->appEvent(AppEvent::Foreground);
                break;
            case SDL_APP_LOWMEMORY:
                m->eng->appEvent(AppEvent::LowMemory);
                break;
            case SDL_WINDOWEVENT:
                // On the desktop a lost focus stands for the background.
                if (e->window.event == SDL_WINDOWEVENT_FOCUS_LOST) m->eng->appEvent(AppEvent::Background);
                if (e->window.event == SDL_WINDOWEVENT_FOCUS_GAINED) m->eng->appEvent(AppEvent::Foreground);
                break;
            default:
                break;
        }
        return 0;
    }

    // Window coordinates to drawable pixels (they differ on high-density screens).
    Vec2 toPixels(int x, int y) const {
        int ww = 0, wh = 0;
        sdl().GetWindowSize(window, &ww, &wh);
        return Vec2(float(x) * float(w) / float(std::max(ww, 1)),
                    float(y) * float(h) / float(std::max(wh, 1)));
    }

    void setMouseLook(bool on) {
        mouseLook = on;
        sdl().SetRelativeMouseMode(on ? SDL_TRUE : SDL_FALSE);
    }

    void key(const SDL_KeyboardEvent& k, bool down) {
        if (k.repeat) return;
        const SDL_Scancode s = k.keysym.scancode;
        held[s] = down;
        if (down && s == SDL_SCANCODE_AC_BACK) eng->appEvent(AppEvent::Back);
        Input& in = engine().input();
        if (auto key = keyOf(s)) in.setKey(*key, down);
        if (const char* b = virtualButtonOf(s)) in.setButton(b, down);
        if (down && s == SDL_SCANCODE_TAB) setMouseLook(!mouseLook);
        if (down && s == SDL_SCANCODE_F11 && !offscreen) {
            const bool full = sdl().GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN;
            sdl().SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
        }
    }

    Vec2 keyAxes() const {
        auto on = [&](SDL_Scancode a, SDL_Scancode b) { return held[a] || held[b] ? 1.f : 0.f; };
        return Vec2(on(SDL_SCANCODE_D, SDL_SCANCODE_RIGHT) - on(SDL_SCANCODE_A, SDL_SCANCODE_LEFT),
                    on(SDL_SCANCODE_W, SDL_SCANCODE_UP) - on(SDL_SCANCODE_S, SDL_SCANCODE_DOWN));
    }

    void releaseAll() {
        Input& in = engine().input();
        in.clear();
        controls.releaseAll(in);
        fingers.clear();
        std::fill(std::begin(held), std::end(held), false);
        mouseCaptured = false;
    }

    void handle(const SDL_Event& e) {
        Input& in = engine().input();
        switch (e.type) {
            case SDL_QUIT:
                closed = true;
                break;
            case SDL_APP_LOWMEMORY:
                // Here, on the thread of the GL context (the event watch has logged it already).
                renderer->dropCaches();
                break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) updateSize();
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) releaseAll();
                break;
            case SDL_KEYDOWN:
                key(e.key, true);
                break;
            case SDL_KEYUP:
                key(e.key, false);
                break;
            case SDL_MOUSEMOTION: {
                if (mouseLook) {
                    in.addTouchpad("Touchpad", Vec2(float(e.motion.xrel), -float(e.motion.yrel)) *
                                                   detail::lookPerPixel(h));
                    break;
                }
                const Vec2 p = toPixels(e.motion.x, e.motion.y);
                in.setMousePosition(p);
                controls.pointerMove(kMouseFinger, p);
                break;
            }
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                const bool down = e.type == SDL_MOUSEBUTTONDOWN;
                const int b = e.button.button == SDL_BUTTON_LEFT    ? 0
                              : e.button.button == SDL_BUTTON_RIGHT ? 1
                                                                    : 2;
                const Vec2 p = toPixels(e.button.x, e.button.y);
                if (!mouseLook) in.setMousePosition(p);
                if (b == 0 && !mouseLook) {
                    // The mouse is one finger on the touch controls.
                    if (down) {
                        mouseCaptured = controls.pointerDown(kMouseFinger, p, under(p));
                        if (mouseCaptured) break;
                    } else if (controls.pointerUp(kMouseFinger) && mouseCaptured) {
                        mouseCaptured = false;
                        break;
                    }
                }
                in.setMouseButton(b, down);
                break;
            }
            case SDL_FINGERDOWN: {
                const Vec2 p(e.tfinger.x * float(w), e.tfinger.y * float(h));
                Finger f{freeFingerId(), p, p, p, false};
                f.captured = controls.pointerDown(f.id, p, under(p));
                fingers[e.tfinger.fingerId] = f;
                break;
            }
            case SDL_FINGERMOTION:
                if (auto it = fingers.find(e.tfinger.fingerId); it != fingers.end()) {
                    it->second.pos = Vec2(e.tfinger.x * float(w), e.tfinger.y * float(h));
                    controls.pointerMove(it->second.id, it->second.pos);
                }
                break;
            case SDL_FINGERUP:
                if (auto it = fingers.find(e.tfinger.fingerId); it != fingers.end()) {
                    it->second.pos = Vec2(e.tfinger.x * float(w), e.tfinger.y * float(h));
                    controls.pointerUp(it->second.id);
                    it->second.ended = true;
                }
                break;
            default:
                break;
        }
    }

    // The touches the game's UI sees this frame: every finger no control took.
    void publishTouches() {
        std::vector<Touch> list;
        for (auto& [sid, f] : fingers) {
            if (f.captured) continue;
            Touch t;
            t.id = f.id;
            t.position = f.pos;
            t.delta = f.pos - f.prev;
            t.phase = f.ended              ? Touch::Phase::Ended
                      : f.began            ? Touch::Phase::Began
                      : t.delta != Vec2(0) ? Touch::Phase::Moved
                                           : Touch::Phase::Stationary;
            list.push_back(t);
        }
        std::sort(list.begin(), list.end(), [](const Touch& a, const Touch& b) { return a.id < b.id; });
        engine().input().setTouches(std::move(list));
        for (auto it = fingers.begin(); it != fingers.end();) {
            if (it->second.ended) {
                it = fingers.erase(it);
            } else {
                it->second.began = false;
                it->second.prev = it->second.pos;
                ++it;
            }
        }
    }
};

Display::Display(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Display::~Display() = default;

std::unique_ptr<Display> Display::open(Engine& e, const DisplayOptions& o, std::string* error) {
    auto fail = [&](const std::string& msg) -> std::unique_ptr<Display> {
        if (error) *error = msg;
        return nullptr;
    };
    std::string why;
    if (!loadSdl(&why)) return fail(why);
    if (o.offscreen) sdl().SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    // Touches are handled as touches and the mouse as the mouse: no synthetic events either way.
    sdl().SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    sdl().SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    sdl().SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    // The game is played in landscape only, and the back key is the game's (the pause menu), not the
    // activity's (which would end it).
    sdl().SetHint(SDL_HINT_ORIENTATIONS, "LandscapeLeft LandscapeRight");
    sdl().SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
    // Video and events only: the audio module opens its own subsystem, so either may come first.
    if (sdl().InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
        return fail(std::string("cannot start SDL video: ") + sdl().GetError());
    auto impl = std::make_unique<Impl>();
    impl->eng = &e;
    impl->offscreen = o.offscreen;
    impl->touchControlsOn = o.touchControls;
    impl->dpiOverride = o.dpi;
    std::copy(std::begin(o.safeArea), std::end(o.safeArea), std::begin(impl->safeOverride));
    impl->uiOn = o.ui;

    // GL ES 3.0 first (what a phone has), desktop GL 3.3 core where ES is not offered.
    struct Attempt {
        bool es;
        int major, minor;
    };
    std::vector<Attempt> attempts{{true, 3, 0}, {false, 3, 3}};
    if (const char* force = std::getenv("WF_GL"); force && std::string(force) == "gl33")
        attempts = {{false, 3, 3}};
    else if (force && std::string(force) == "gles")
        attempts = {{true, 3, 0}};
    std::string lastError;
    for (const Attempt& a : attempts) {
        sdl().GL_ResetAttributes();
        sdl().GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                              a.es ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
        sdl().GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, a.major);
        sdl().GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, a.minor);
        sdl().GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        sdl().GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        sdl().GL_SetAttribute(SDL_GL_RED_SIZE, 8);
        sdl().GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
        sdl().GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
        Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
        if (!o.offscreen) flags |= SDL_WINDOW_RESIZABLE;
        if (o.fullscreen && !o.offscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        impl->window = sdl().CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          std::max(o.width, 1), std::max(o.height, 1), flags);
        if (!impl->window) {
            lastError = sdl().GetError();
            continue;
        }
        impl->context = sdl().GL_CreateContext(impl->window);
        if (impl->context) {
            impl->gles = a.es;
            break;
        }
        lastError = sdl().GetError();
        sdl().DestroyWindow(impl->window);
        impl->window = nullptr;
    }
    if (!impl->context) return fail("cannot create a GL ES 3.0 or GL 3.3 context: " + lastError);
    sdl().GL_MakeCurrent(impl->window, impl->context);
    if (std::string why; !detail::loadGl(&why)) return fail(why);
    if (o.vsync && !o.offscreen && sdl().GL_SetSwapInterval(-1) != 0) sdl().GL_SetSwapInterval(1);
    if (!o.vsync || o.offscreen) sdl().GL_SetSwapInterval(0);
    std::string err;
    if (!impl->renderer->init(impl->gles, &err)) return fail(err);
    impl->gpu.init(impl->gles);
    auto* renderSystem = e.service<detail::RenderSystem>();
    if (renderSystem) impl->renderer->setAssetDir(renderSystem->assetDir());
    impl->renderer->initText(&impl->textError);
    impl->updateSize();
    if (o.offscreen) {
        // The offscreen driver's surface is the size asked for.
        impl->w = std::max(o.width, 1);
        impl->h = std::max(o.height, 1);
        e.setScreenSize(impl->w, impl->h);
        impl->updateSafeArea();
    }
    log::info(std::string("Renderer: ") + reinterpret_cast<const char*>(glGetString(GL_VERSION)) + " on " +
              reinterpret_cast<const char*>(glGetString(GL_RENDERER)) + " (" + sdl().GetCurrentVideoDriver() +
              ")");
    if (renderSystem) {
        renderSystem->setDrawer(impl.get());
        renderSystem->useControls(&impl->controls);  // scripted touches land on the window's controls
    }
    sdl().AddEventWatch(&Impl::watchAppEvents, impl.get());
    return std::unique_ptr<Display>(new Display(std::move(impl)));
}

bool Display::pollEvents() {
    Impl& m = *impl_;
    SDL_Event e;
    while (sdl().PollEvent(&e)) m.handle(e);
    Engine& eng = m.engine();
    // The game locks the cursor for first-person play (the mouse then looks around) and frees it for a
    // menu (the mouse then points again).
    if (eng.cursorLocked != m.lastLocked && !m.offscreen) m.setMouseLook(eng.cursorLocked);
    m.lastLocked = eng.cursorLocked;
    sdl().ShowCursor(eng.cursorVisible && !m.mouseLook ? SDL_ENABLE : SDL_DISABLE);
    if (Scene* s = eng.activeScene()) m.controls.layout(shownControls(*s), m.w, m.h);
    m.controls.apply(eng.input(), m.keyAxes(), m.h);
    m.publishTouches();
    return !m.closed;
}

void Display::present() {
    sdl().GL_SwapWindow(impl_->window);
}

void Display::finish() {
    glFinish();
}

Image Display::capture() const {
    Image img = impl_->renderer->readPixels(impl_->w, impl_->h);
    for (std::size_t i = 3; i < img.rgba.size(); i += 4) img.rgba[i] = 255;
    return img;
}

FrameStats Display::stats() const {
    return impl_->lastStats;
}
const std::string& Display::textError() const {
    return impl_->textError;
}

void Display::setOverlay(std::string text) {
    impl_->overlay = std::move(text);
}
int Display::width() const {
    return impl_->w;
}
int Display::height() const {
    return impl_->h;
}
bool Display::isGles() const {
    return impl_->gles;
}

}  // namespace engine::render
