// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/plugin/x11_session.h"

#include <juce_events/juce_events.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace juce {
// JUCE's own one-message step of its event loop (not in its headers).
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
}  // namespace juce

namespace qndl::test {

namespace {

// Reads the display number Xvfb writes on its -displayfd pipe.
std::string readDisplayNumber(int fd) {
    std::string text;
    for (int waited = 0; waited < 100; ++waited) {  // at most ten seconds
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0) continue;
        char c = 0;
        if (::read(fd, &c, 1) != 1) break;
        if (c == '\n') return text;
        text += c;
    }
    return std::string();
}

const char* const kDesktopAtoms[] = {
    "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "WM_CHANGE_STATE", "WM_STATE", "_NET_WM_PING",
    "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_WINDOW_TYPE_COMBO", "_NET_WM_STATE",
    "_NET_WM_STATE_HIDDEN", "_NET_WM_STATE_FULLSCREEN", "_NET_FRAME_EXTENTS", "_NET_WORKAREA", "_MOTIF_WM_HINTS",
    "_NET_WM_ALLOWED_ACTIONS", "_NET_WM_ACTION_CLOSE", "_NET_WM_ACTION_FULLSCREEN", "_NET_WM_ACTION_MINIMIZE",
    "_NET_WM_ACTION_RESIZE",
};

}  // namespace

PrivateXServer::PrivateXServer(int width, int height, int scale) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return;
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    const std::string fd = std::to_string(pipeFds[1]);
    const std::string dpi = std::to_string(96 * std::max(1, scale));
    pid_ = ::fork();
    if (pid_ == 0) {
        ::close(pipeFds[0]);
        // The server ends with the test process, however that ends, and
        // keeps its messages off the test's output.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        const int quiet = ::open("/dev/null", O_WRONLY);
        if (quiet >= 0) {
            ::dup2(quiet, 1);
            ::dup2(quiet, 2);
        }
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-dpi", dpi.c_str(),
               "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    const std::string number = pid_ > 0 ? readDisplayNumber(pipeFds[0]) : std::string();
    ::close(pipeFds[0]);
    if (number.empty()) return;
    display_ = ":" + number;
    const char* previous = std::getenv("DISPLAY");
    hadDisplay_ = previous != nullptr;
    if (hadDisplay_) previousDisplay_ = previous;
    ::setenv("DISPLAY", display_.c_str(), 1);
    Display* d = XOpenDisplay(display_.c_str());
    if (d == nullptr) return;
    // The window-manager atoms a desktop has: JUCE looks them up without
    // creating them and sends requests with them, which a fresh server
    // refuses (and Xlib's default handler ends the process on).
    for (const char* atom : kDesktopAtoms) (void)XInternAtom(d, atom, False);
    // The work area a desktop announces (the whole screen here): with it
    // JUCE reads each monitor's size and density.
    const long area[4] = {0, 0, width, height};
    XChangeProperty(d, DefaultRootWindow(d), XInternAtom(d, "_NET_WORKAREA", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(area), 4);
    XSync(d, False);
    XCloseDisplay(d);
    if (scale > 1) announceScale(scale);
}

void PrivateXServer::announceScale(int scale) {
    settings_ = XOpenDisplay(display_.c_str());
    if (settings_ == nullptr) return;
    const std::string resources = "Xft.dpi:\t" + std::to_string(96 * scale) + "\n";
    XChangeProperty(settings_, DefaultRootWindow(settings_), XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(resources.data()), static_cast<int>(resources.size()));
    // One integer setting in the XSETTINGS layout: header (byte order,
    // serial, count), then type, name length, name padded to 4 bytes,
    // serial and value, in this machine's byte order.
    std::vector<unsigned char> bytes;
    const auto put32 = [&bytes](std::uint32_t v) {
        const auto* p = reinterpret_cast<const unsigned char*>(&v);
        bytes.insert(bytes.end(), p, p + 4);
    };
    const std::string name = "Gdk/WindowScalingFactor";
    const std::uint16_t length = static_cast<std::uint16_t>(name.size());
    bytes.push_back(ImageByteOrder(settings_) == MSBFirst ? MSBFirst : LSBFirst);
    bytes.insert(bytes.end(), 3, 0);
    put32(1);  // serial
    put32(1);  // one setting
    bytes.push_back(0);  // an integer
    bytes.push_back(0);
    const auto* l = reinterpret_cast<const unsigned char*>(&length);
    bytes.insert(bytes.end(), l, l + 2);
    bytes.insert(bytes.end(), name.begin(), name.end());
    bytes.insert(bytes.end(), (4 - name.size() % 4) % 4, 0);
    put32(1);  // the setting's serial
    put32(static_cast<std::uint32_t>(scale));
    const ::Window owner = XCreateSimpleWindow(settings_, DefaultRootWindow(settings_), 0, 0, 1, 1, 0, 0, 0);
    const Atom property = XInternAtom(settings_, "_XSETTINGS_SETTINGS", False);
    XChangeProperty(settings_, owner, property, property, 8, PropModeReplace, bytes.data(),
                    static_cast<int>(bytes.size()));
    XSetSelectionOwner(settings_, XInternAtom(settings_, "_XSETTINGS_S0", False), owner, CurrentTime);
    XSync(settings_, False);
}

PrivateXServer::~PrivateXServer() {
    if (settings_ != nullptr) XCloseDisplay(settings_);
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
    if (!display_.empty()) {
        if (hadDisplay_)
            ::setenv("DISPLAY", previousDisplay_.c_str(), 1);
        else
            ::unsetenv("DISPLAY");
    }
}

namespace {

// Errors of the test's own connection (a capture of a window that went
// away meanwhile) are answered by the request's result; others go to the
// handler that was there (Xlib's ends the process).
Display* gQuietDisplay = nullptr;
XErrorHandler gPreviousHandler = nullptr;

int quietErrors(Display* display, XErrorEvent* event) {
    if (display == gQuietDisplay) return 0;
    return gPreviousHandler != nullptr ? gPreviousHandler(display, event) : 0;
}

}  // namespace

XSession::XSession() : display_(XOpenDisplay(nullptr)) {
    if (display_ == nullptr) return;
    gQuietDisplay = display_;
    gPreviousHandler = XSetErrorHandler(quietErrors);
}

XSession::~XSession() {
    if (display_ == nullptr) return;
    XSync(display_, False);
    XSetErrorHandler(gPreviousHandler);
    gQuietDisplay = nullptr;
    XCloseDisplay(display_);
}

void XSession::sync() const { XSync(display_, False); }

juce::Image XSession::capture(unsigned long window) const {
    if (display_ == nullptr) return {};
    XWindowAttributes a{};
    if (XGetWindowAttributes(display_, window, &a) == 0 || a.map_state != IsViewable || a.width <= 0 ||
        a.height <= 0)
        return {};
    XImage* image = XGetImage(display_, window, 0, 0, static_cast<unsigned>(a.width), static_cast<unsigned>(a.height),
                              AllPlanes, ZPixmap);
    if (image == nullptr) return {};
    juce::Image picture(juce::Image::ARGB, a.width, a.height, false);
    const juce::Image::BitmapData pixels(picture, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            const unsigned long p = XGetPixel(image, x, y);
            pixels.setPixelColour(x, y,
                                  juce::Colour(static_cast<juce::uint8>((p & image->red_mask) >> 16),
                                               static_cast<juce::uint8>((p & image->green_mask) >> 8),
                                               static_cast<juce::uint8>(p & image->blue_mask), juce::uint8(255)));
        }
    XDestroyImage(image);
    return picture;
}

juce::Rectangle<int> XSession::screenBounds(unsigned long window) const {
    if (display_ == nullptr) return {};
    XWindowAttributes a{};
    if (XGetWindowAttributes(display_, window, &a) == 0) return {};
    int x = 0, y = 0;
    ::Window child = 0;
    XTranslateCoordinates(display_, window, DefaultRootWindow(display_), 0, 0, &x, &y, &child);
    return {x, y, a.width, a.height};
}

std::vector<unsigned long> XSession::windowsNamed(const std::string& name) const {
    std::vector<unsigned long> found;
    if (display_ == nullptr) return found;
    ::Window root = 0, parent = 0;
    ::Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count) == 0) return found;
    for (unsigned i = 0; i < count; ++i) {
        // The title's bytes, in whatever encoding it was set (JUCE sets
        // UTF-8).
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* value = nullptr;
        std::string title;
        if (XGetWindowProperty(display_, children[i], XA_WM_NAME, 0, 1024, False, AnyPropertyType, &type, &format,
                               &items, &after, &value) == Success &&
            value != nullptr) {
            if (format == 8) title.assign(reinterpret_cast<const char*>(value), items);
            XFree(value);
        }
        if (title == name) found.push_back(children[i]);
    }
    if (children != nullptr) XFree(children);
    return found;
}

void XSession::moveMouse(int x, int y) {
    if (display_ == nullptr) return;
    XTestFakeMotionEvent(display_, -1, x, y, CurrentTime);
    sync();
}

void XSession::click(int x, int y, int button) {
    if (display_ == nullptr) return;
    moveMouse(x, y);
    // As a desktop gives the keyboard to the window clicked (there is no
    // window manager here): the keys go where the pointer is, until the
    // clicked window takes them itself.
    XSetInputFocus(display_, PointerRoot, RevertToPointerRoot, CurrentTime);
    XTestFakeButtonEvent(display_, static_cast<unsigned>(button), True, CurrentTime);
    XTestFakeButtonEvent(display_, static_cast<unsigned>(button), False, CurrentTime);
    sync();
}

void XSession::typeKey(const char* keysymName) {
    if (display_ == nullptr) return;
    const KeyCode code = XKeysymToKeycode(display_, XStringToKeysym(keysymName));
    if (code == 0) return;
    XTestFakeKeyEvent(display_, code, True, CurrentTime);
    XTestFakeKeyEvent(display_, code, False, CurrentTime);
    sync();
}

int XSession::nudgeClippedChildren(unsigned long window) {
    if (display_ == nullptr) return 0;
    ::Window root = 0, parent = 0;
    ::Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display_, window, &root, &parent, &children, &count) == 0) return 0;
    XWindowAttributes outer{};
    const bool known = XGetWindowAttributes(display_, window, &outer) != 0;
    int nudged = 0;
    for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes inner{};
        if (known && XGetWindowAttributes(display_, children[i], &inner) != 0 && inner.height > 1 &&
            (inner.width > outer.width || inner.height > outer.height)) {
            const auto w = static_cast<unsigned>(inner.width), h = static_cast<unsigned>(inner.height);
            XResizeWindow(display_, children[i], w, h - 1);
            sync();
            XResizeWindow(display_, children[i], w, h);
            sync();
            ++nudged;
        }
        nudged += nudgeClippedChildren(children[i]);
    }
    if (children != nullptr) XFree(children);
    return nudged;
}

bool pumpUntil(const std::function<bool()>& done, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // Without JUCE started in this process (a test of another program) it
    // only waits.
    const bool loop = juce::MessageManager::getInstanceWithoutCreating() != nullptr;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        if (!loop || !juce::dispatchNextMessageOnSystemQueue(true))
            std::this_thread::sleep_for(std::chrono::milliseconds(loop ? 2 : 20));
    }
    return true;
}

void pumpFor(double seconds) {
    (void)pumpUntil([] { return false; }, seconds);
}

}  // namespace qndl::test
