#include "colortable.h"

#include <X11/Xmu/WinUtil.h>
#include <X11/Xutil.h>

#include <cstring>

namespace {

// 16-bit component levels of the 3-bit red and green and the 2-bit blue values.
constexpr unsigned short kLevel3[8] = {0x0000, 0x2525, 0x4949, 0x6d6d, 0x9292, 0xb6b6, 0xdbdb, 0xffff};
constexpr unsigned short kLevel2[4] = {0x0000, 0x5555, 0xaaaa, 0xffff};

// The code whose levels lie nearest to a colour.
int code_of(const XColor &c) {
    int r = (c.red + 4681) / 9362;
    int g = (c.green + 4681) / 9362;
    int b = (c.blue + 10922) / 21845;
    return r * 32 + g * 4 + b;
}

// Gives each code not yet used the lowest pixel of that colour.
void scan_colormap(Display *display, Colormap cmap, int pixels, unsigned char *table, int *used) {
    XColor colors[kColorCodes];
    for (int p = 0; p < pixels; ++p) colors[p].pixel = p;
    XQueryColors(display, cmap, colors, pixels);
    for (int p = 0; p < pixels; ++p) {
        int code = code_of(colors[p]);
        if (!used[code]) {
            used[code] = 1;
            table[code] = static_cast<unsigned char>(p);
        }
    }
}

// While alive, X protocol errors on any display are recorded instead of
// ending the process: other clients' windows can vanish at any moment while
// their properties are read.
class ErrorTrap {
public:
    explicit ErrorTrap(Display *display) : display_(display), outer_failed_(failed_) {
        XSync(display_, False);  // earlier errors are not ours
        previous_ = XSetErrorHandler(record);
        failed_ = false;
    }
    ~ErrorTrap() {
        XSync(display_, False);
        XSetErrorHandler(previous_);
        failed_ = outer_failed_ || failed_;
    }
    ErrorTrap(const ErrorTrap &) = delete;
    ErrorTrap &operator=(const ErrorTrap &) = delete;

    bool failed() {
        XSync(display_, False);
        return failed_;
    }

private:
    static int record(Display *, XErrorEvent *) {
        failed_ = true;
        return 0;
    }
    static inline bool failed_ = false;
    Display *display_;
    bool outer_failed_;
    XErrorHandler previous_ = nullptr;
};

}  // namespace

int scanRGB8space(int code, int *used) {
    int r = (code >> 5) & 7, g = (code >> 2) & 7, b = code & 3;
    const struct {
        bool exists;
        int neighbour;
    } order[] = {
        {b > 0, code - 1}, {b < 3, code + 1},   // blue - 1, blue + 1
        {g > 0, code - 4}, {g < 7, code + 4},   // green - 1, green + 1
        {r > 0, code - 32}, {r < 7, code + 32}, // red - 1, red + 1
    };
    for (const auto &n : order)
        if (n.exists && used[n.neighbour] == 1) return n.neighbour;
    return 0;
}

int print_client_properties(Display *display, Window window) {
    ErrorTrap trap(display);
    XTextProperty machine{};
    if (XGetWMClientMachine(display, window, &machine) && machine.value) XFree(machine.value);
    char **argv = nullptr;
    int argc = 0;
    int found = 0;
    if (XGetCommand(display, window, &argv, &argc)) {
        found = argc > 0 && argv[0] && std::strcmp(argv[0], "veldeditor") == 0;
        XFreeStringList(argv);
    }
    return trap.failed() ? 0 : found;
}

int findVeldeditor(Display *display) {
    ErrorTrap trap(display);
    Window root = DefaultRootWindow(display);
    print_client_properties(display, root);
    Window root_return = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, root, &root_return, &parent, &children, &count)) return 0;
    int found = 0;
    for (unsigned int i = 0; i < count && !found; ++i) {
        // Under a window manager the top-level window is its frame; the
        // program's own window is below it.
        Window client = XmuClientWindow(display, children[i]);
        if (client) found = print_client_properties(display, client);
    }
    if (children) XFree(children);
    return found;
}

int make256table(Display *display, unsigned char *table) {
    std::memset(table, 0, kColorCodes);
    const int screen = 0;
    if (DefaultDepth(display, screen) > 8) return -1;
    const int pixels = 1 << DefaultDepth(display, screen);
    Colormap cmap = DefaultColormap(display, screen);
    int used[kColorCodes] = {};

    scan_colormap(display, cmap, pixels, table, used);

    // Another editor has already allocated what it needed; both then share it.
    if (!findVeldeditor(display)) {
        for (int code = 0; code < kColorCodes; ++code) {
            if (used[code]) continue;
            XColor c{};
            c.red = kLevel3[code >> 5];
            c.green = kLevel3[(code >> 2) & 7];
            c.blue = kLevel2[code & 3];
            c.flags = DoRed | DoGreen | DoBlue;
            if (XAllocColor(display, cmap, &c)) table[code] = static_cast<unsigned char>(c.pixel);
        }
    }

    // Scan again so that every code gets the lowest pixel of its colour,
    // whoever allocated it.
    std::memset(used, 0, sizeof used);
    scan_colormap(display, cmap, pixels, table, used);

    for (int code = 0; code < kColorCodes; ++code) {
        if (used[code]) continue;
        table[code] = table[scanRGB8space(code, used)];
        used[code] = 1;
    }
    return 0;
}
