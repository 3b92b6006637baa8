// SPDX-License-Identifier: GPL-3.0-or-later
// The X server as a hosted editor test sees it. PrivateXServer starts a
// virtual display (Xvfb) of the test process's own and points DISPLAY at
// it before JUCE opens its connection, so no other test's window can cover
// this test's windows. XSession is a client of that display that types and
// clicks through the XTest extension, as a user would, and captures what
// the server shows of a window with XGetImage (the embedded plug-in window
// included, which a JUCE snapshot of the host's component cannot see).
//
// Units: pixels of the screen; captures are ARGB pictures of the window's
// size.
// Threads: message (one test thread; Xlib is used from it alone).
// Failure: a server that does not start, or a display that cannot be
// opened, leaves running()/isOpen() false; a capture of a window that is
// gone is an invalid picture.
//
//     test::PrivateXServer server;          // before JUCE starts
//     test::XSession x;
//     x.click(200, 100);  x.typeKey("k");
//     juce::Image shot = x.capture(windowId);
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

// Xlib's connection type (Display), declared as Xlib declares it.
struct _XDisplay;

namespace qndl::test {

class PrivateXServer {
public:
    // A screen of this size and 24-bit colour. A `scale` above 1 makes it a
    // dense screen as a desktop announces one: Xft.dpi 96 x scale in the
    // root window's resources, the screen's density, and the window scale
    // in the desktop's settings (XSETTINGS "Gdk/WindowScalingFactor", held
    // while the server lives), which is where JUCE reads it.
    explicit PrivateXServer(int width = 1280, int height = 1024, int scale = 1);
    ~PrivateXServer();
    PrivateXServer(const PrivateXServer&) = delete;
    PrivateXServer& operator=(const PrivateXServer&) = delete;

    bool running() const { return pid_ > 0 && !display_.empty(); }
    const std::string& display() const { return display_; }

private:
    void announceScale(int scale);

    pid_t pid_ = -1;
    ::_XDisplay* settings_ = nullptr;  // owns the desktop settings
    std::string display_;
    std::string previousDisplay_;
    bool hadDisplay_ = false;
};

class XSession {
public:
    XSession();
    ~XSession();
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;

    bool isOpen() const { return display_ != nullptr; }

    // The window's picture as the server shows it (children included).
    juce::Image capture(unsigned long window) const;
    // The window's rectangle on the screen.
    juce::Rectangle<int> screenBounds(unsigned long window) const;
    // The top-level windows whose title is `name`.
    std::vector<unsigned long> windowsNamed(const std::string& name) const;

    // Input through XTest, flushed and synchronised with the server; a
    // click gives the keyboard to what it clicks, as a desktop does.
    void moveMouse(int x, int y);
    void click(int x, int y, int button = 1);
    // A key by its keysym name ("k", "Escape"), pressed and released.
    void typeKey(const char* keysymName);
    // Windows inside `window` larger than their parent get their height
    // changed by one pixel and back, so that whoever follows their size
    // hears it again; how many.
    int nudgeClippedChildren(unsigned long window);

private:
    void sync() const;
    ::_XDisplay* display_ = nullptr;
};

// Runs JUCE's message loop (X events included) until `done` holds or
// `seconds` have passed; whether it held.
bool pumpUntil(const std::function<bool()>& done, double seconds);
// Runs it for `seconds`.
void pumpFor(double seconds);

}  // namespace qndl::test
