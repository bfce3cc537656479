// The colour table against a real X server. The PseudoColor cases need an
// 8-bit screen whose default colormap holds only black (pixel 0) and white
// (pixel 1), as Xvfb at depth 8 without the RENDER extension gives; the
// TrueColor case a 24-bit screen. Other clients are separate connections: a
// "painter" that fills colour cells and a second editor's window.
#include <gtest/gtest.h>  // before the X headers, whose macros (None, ...) it would meet

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "colortable.h"

namespace {

int g_allocs = 0;  // XAllocColor calls made by the code under test

}  // namespace

// Linked with --wrap=XAllocColor: every allocation attempt is counted.
extern "C" Status __real_XAllocColor(Display *, Colormap, XColor *);
extern "C" Status __wrap_XAllocColor(Display *d, Colormap c, XColor *color) {
    ++g_allocs;
    return __real_XAllocColor(d, c, color);
}

namespace {

constexpr unsigned short kLevel3[8] = {0x0000, 0x2525, 0x4949, 0x6d6d, 0x9292, 0xb6b6, 0xdbdb, 0xffff};
constexpr unsigned short kLevel2[4] = {0x0000, 0x5555, 0xaaaa, 0xffff};

XColor color_of_code(int code) {
    XColor c{};
    c.red = kLevel3[code >> 5];
    c.green = kLevel3[(code >> 2) & 7];
    c.blue = kLevel2[code & 3];
    c.flags = DoRed | DoGreen | DoBlue;
    return c;
}

int code_at(Display *d, unsigned long pixel) {
    XColor c{};
    c.pixel = pixel;
    XQueryColor(d, DefaultColormap(d, 0), &c);
    return (c.red + 4681) / 9362 * 32 + (c.green + 4681) / 9362 * 4 + (c.blue + 10922) / 21845;
}

int free_cells(Display *d) {
    unsigned long pixels[256];
    for (int n = 256; n > 0; --n) {
        if (XAllocColorCells(d, DefaultColormap(d, 0), False, nullptr, 0, pixels, n)) {
            XFreeColors(d, DefaultColormap(d, 0), pixels, n, 0);
            XSync(d, False);
            return n;
        }
    }
    return 0;
}

// Takes as many private cells as there are codes, lowest pixel first, and
// stores the codes' colours in them. Returns the pixels in that order.
std::vector<unsigned long> paint(Display *d, const std::vector<int> &codes) {
    std::vector<unsigned long> pixels(codes.size());
    if (!XAllocColorCells(d, DefaultColormap(d, 0), False, nullptr, 0, pixels.data(), codes.size()))
        return {};
    std::sort(pixels.begin(), pixels.end());
    for (std::size_t i = 0; i < codes.size(); ++i) {
        XColor c = color_of_code(codes[i]);
        c.pixel = pixels[i];
        XStoreColor(d, DefaultColormap(d, 0), &c);
    }
    XSync(d, False);
    return pixels;
}

// A top-level window of another client with the given WM_COMMAND (none when
// empty). Framed: inside a frame, as a window manager reparents it.
Window top_level(Display *d, std::vector<const char *> argv, bool framed = false) {
    Window outer = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 20, 20, 0, 0, 0);
    Window client = outer;
    if (framed) {
        client = XCreateSimpleWindow(d, outer, 2, 2, 10, 10, 0, 0, 0);
        Atom wm_state = XInternAtom(d, "WM_STATE", False);
        long state[2] = {NormalState, 0};
        XChangeProperty(d, client, wm_state, wm_state, 32, PropModeReplace,
                        reinterpret_cast<unsigned char *>(state), 2);
        XMapWindow(d, client);
    }
    if (!argv.empty()) XSetCommand(d, client, const_cast<char **>(argv.data()), int(argv.size()));
    XMapWindow(d, outer);
    XSync(d, False);
    return outer;
}

class PseudoColorScreen : public ::testing::Test {
protected:
    void SetUp() override {
        editor_ = XOpenDisplay(nullptr);
        other_ = XOpenDisplay(nullptr);
        ASSERT_TRUE(editor_ && other_) << "no X display";
        ASSERT_EQ(DefaultDepth(editor_, 0), 8);
        ASSERT_EQ(DefaultVisual(editor_, 0)->c_class, PseudoColor);
        // Freed cells keep their colours, and make256table reads every cell:
        // paint all free cells black so that no earlier test shows through.
        int n = free_cells(other_);
        ASSERT_EQ(n, 254) << "the default colormap must hold only black and white "
                             "(run Xvfb at depth 8 with -extension RENDER)";
        paint(other_, std::vector<int>(n, 0));
        XCloseDisplay(other_);
        other_ = XOpenDisplay(nullptr);
        ASSERT_EQ(code_at(editor_, 0), 0);
        ASSERT_EQ(code_at(editor_, 1), 255);
        g_allocs = 0;
    }
    void TearDown() override {
        if (editor_) XCloseDisplay(editor_);
        if (other_) XCloseDisplay(other_);
    }

    Display *editor_ = nullptr;  // the connection under test
    Display *other_ = nullptr;   // every other client
    unsigned char table_[kColorCodes];
};

TEST_F(PseudoColorScreen, FindsAnotherEditorByTheFirstWordOfItsCommand) {
    struct Case {
        const char *what;
        std::vector<std::vector<const char *>> windows;
        bool framed;
        int expect;
    } cases[] = {
        {"no other window", {}, false, 0},
        {"editor", {{"veldeditor"}}, false, 1},
        {"editor with a file", {{"veldeditor", "scene.veld"}}, false, 1},
        {"editor under a window manager", {{"veldeditor", "scene.veld"}}, true, 1},
        {"editor after other programs", {{"xterm"}, {}, {"veldeditor"}}, false, 1},
        {"started by path", {{"/usr/local/bin/veldeditor", "scene.veld"}}, false, 0},
        {"longer name", {{"veldeditor2"}}, false, 0},
        {"the name as an argument", {{"xterm", "veldeditor"}}, false, 0},
        {"no command property", {{}}, false, 0},
    };
    for (const Case &c : cases) {
        std::vector<Window> made;
        for (const auto &argv : c.windows) made.push_back(top_level(other_, argv, c.framed));
        EXPECT_EQ(findVeldeditor(editor_), c.expect) << c.what;
        for (Window w : made) XDestroyWindow(other_, w);
        XSync(other_, False);
    }
}

TEST_F(PseudoColorScreen, WindowsThatDoNotExistAreNoEditors) {
    Window gone = top_level(other_, {"veldeditor"});
    XDestroyWindow(other_, gone);
    XSync(other_, False);
    EXPECT_EQ(print_client_properties(editor_, gone), 0);
    EXPECT_EQ(print_client_properties(editor_, 0x7fffffff), 0);
    // The display is still usable.
    EXPECT_EQ(findVeldeditor(editor_), 0);
}

TEST_F(PseudoColorScreen, AllCodesPresentMeansNothingAllocated) {
    // Codes 254 down to 1 in pixels 2 to 255; black and white are 0 and 255.
    std::vector<int> codes;
    for (int c = 254; c >= 1; --c) codes.push_back(c);
    std::vector<unsigned long> pixels = paint(other_, codes);
    ASSERT_EQ(pixels.size(), 254u);

    ASSERT_EQ(make256table(editor_, table_), 0);
    EXPECT_EQ(g_allocs, 0);
    EXPECT_EQ(table_[0], 0);
    EXPECT_EQ(table_[255], 1);
    for (int c = 1; c <= 254; ++c) EXPECT_EQ(table_[c], 256 - c) << "code " << c;
}

TEST_F(PseudoColorScreen, AnotherEditorRunningMeansNothingAllocated) {
    top_level(other_, {"veldeditor", "scene.veld"});
    ASSERT_EQ(make256table(editor_, table_), 0);
    EXPECT_EQ(g_allocs, 0);
    EXPECT_EQ(free_cells(other_), 254);
    // Only black and white exist: white for code 255, black for all others.
    for (int c = 0; c < 255; ++c) EXPECT_EQ(table_[c], 0) << "code " << c;
    EXPECT_EQ(table_[255], 1);
}

TEST_F(PseudoColorScreen, MissingColoursAreAllocatedWithoutAnotherEditor) {
    top_level(other_, {"/usr/local/bin/veldeditor"});
    ASSERT_EQ(make256table(editor_, table_), 0);
    EXPECT_EQ(g_allocs, 254);
    EXPECT_EQ(free_cells(other_), 0);
    for (int c = 0; c < kColorCodes; ++c) EXPECT_EQ(code_at(other_, table_[c]), c) << "code " << c;
}

TEST_F(PseudoColorScreen, NeighbourFallbackWhenNothingCanBeAllocated) {
    // Every free cell taken: a few codes at known pixels, then black.
    std::vector<int> codes = {77, 144, 146, 100, 168, 176, 77};
    codes.resize(254, 0);
    std::vector<unsigned long> px = paint(other_, codes);
    ASSERT_EQ(px.size(), 254u);

    ASSERT_EQ(make256table(editor_, table_), 0);
    EXPECT_GT(g_allocs, 0);
    EXPECT_EQ(free_cells(other_), 0);
    const std::map<int, unsigned long> expect = {
        {0, 0}, {255, 1},                 // black and white
        {77, px[0]}, {176, px[5]},        // present: the lowest pixel of the code
        {78, px[0]},                      // blue - 1
        {145, px[1]},                     // blue - 1 before blue + 1 (146)
        {76, px[0]},                      // blue + 1 before green - 1 (72)
        {172, px[4]},                     // green - 1 (168) before green + 1 (176)
        {96, px[3]},                      // green + 1 (100) before red - 1 (64)
        {128, px[3]},                     // red - 1 (96), filled in the same sweep
        {1, 0},                           // blue - 1: black
    };
    for (const auto &[code, pixel] : expect) EXPECT_EQ(table_[code], pixel) << "code " << code;
}

TEST(TrueColorScreen, PixelsThatDoNotFitInAByteAreNotUsed) {
    Display *d = XOpenDisplay(nullptr);
    ASSERT_TRUE(d) << "no X display";
    ASSERT_GT(DefaultDepth(d, 0), 8);
    unsigned char table[kColorCodes];
    std::fill(std::begin(table), std::end(table), 0xAB);
    g_allocs = 0;
    EXPECT_EQ(make256table(d, table), -1);
    EXPECT_EQ(g_allocs, 0);
    EXPECT_TRUE(std::all_of(std::begin(table), std::end(table), [](unsigned char v) { return v == 0; }));
    XCloseDisplay(d);
}

}  // namespace
