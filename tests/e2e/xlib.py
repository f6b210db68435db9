"""The two things the command-line X tools cannot do, done through libX11:
reading the clipboard (to see exactly what a text box holds) and asking a
window to close as a window manager's close box does (WM_DELETE_WINDOW).
xdotool's windowclose destroys the window instead, which no player can do."""

import ctypes
import ctypes.util
import time

_lib_name = ctypes.util.find_library("X11") or "libX11.so.6"
_x = ctypes.CDLL(_lib_name)

Atom = ctypes.c_ulong
Window = ctypes.c_ulong

_SELECTION_NOTIFY = 31
_CLIENT_MESSAGE = 33
_NO_EVENT_MASK = 0
_ANY_PROPERTY_TYPE = 0
_CURRENT_TIME = 0


class _SelectionEvent(ctypes.Structure):
    _fields_ = [
        ("type", ctypes.c_int),
        ("serial", ctypes.c_ulong),
        ("send_event", ctypes.c_int),
        ("display", ctypes.c_void_p),
        ("requestor", Window),
        ("selection", Atom),
        ("target", Atom),
        ("property", Atom),
        ("time", ctypes.c_ulong),
    ]


class _ClientMessageData(ctypes.Union):
    _fields_ = [("b", ctypes.c_char * 20), ("s", ctypes.c_short * 10), ("l", ctypes.c_long * 5)]


class _ClientMessageEvent(ctypes.Structure):
    _fields_ = [
        ("type", ctypes.c_int),
        ("serial", ctypes.c_ulong),
        ("send_event", ctypes.c_int),
        ("display", ctypes.c_void_p),
        ("window", Window),
        ("message_type", Atom),
        ("format", ctypes.c_int),
        ("data", _ClientMessageData),
    ]


class _Event(ctypes.Union):
    _fields_ = [
        ("type", ctypes.c_int),
        ("selection", _SelectionEvent),
        ("client_message", _ClientMessageEvent),
        ("pad", ctypes.c_long * 24),
    ]


_x.XOpenDisplay.restype = ctypes.c_void_p
_x.XOpenDisplay.argtypes = [ctypes.c_char_p]
_x.XCloseDisplay.argtypes = [ctypes.c_void_p]
_x.XInternAtom.restype = Atom
_x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
_x.XDefaultRootWindow.restype = Window
_x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
_x.XCreateSimpleWindow.restype = Window
_x.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, Window, ctypes.c_int, ctypes.c_int,
                                   ctypes.c_uint, ctypes.c_uint, ctypes.c_uint,
                                   ctypes.c_ulong, ctypes.c_ulong]
_x.XDestroyWindow.argtypes = [ctypes.c_void_p, Window]
_x.XConvertSelection.argtypes = [ctypes.c_void_p, Atom, Atom, Atom, Window, ctypes.c_ulong]
_x.XFlush.argtypes = [ctypes.c_void_p]
_x.XPending.argtypes = [ctypes.c_void_p]
_x.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.POINTER(_Event)]
_x.XSendEvent.argtypes = [ctypes.c_void_p, Window, ctypes.c_int, ctypes.c_long,
                          ctypes.POINTER(_Event)]
_x.XGetWindowProperty.argtypes = [
    ctypes.c_void_p, Window, Atom, ctypes.c_long, ctypes.c_long, ctypes.c_int, Atom,
    ctypes.POINTER(Atom), ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_ulong),
    ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_void_p)]
_x.XFree.argtypes = [ctypes.c_void_p]
_x.XSetSelectionOwner.argtypes = [ctypes.c_void_p, Atom, Window, ctypes.c_ulong]


class Display:
    def __init__(self, name):
        self._dpy = _x.XOpenDisplay(name.encode())
        if not self._dpy:
            raise RuntimeError(f"cannot open display {name}")

    def close(self):
        if self._dpy:
            _x.XCloseDisplay(self._dpy)
            self._dpy = None

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def _atom(self, name):
        return _x.XInternAtom(self._dpy, name.encode(), 0)

    def drop_clipboard(self):
        """Leaves the CLIPBOARD without an owner, so a stale copy cannot be
        mistaken for a fresh one."""
        _x.XSetSelectionOwner(self._dpy, self._atom("CLIPBOARD"), 0, _CURRENT_TIME)
        _x.XFlush(self._dpy)

    def clipboard_text(self, timeout=5.0):
        """The CLIPBOARD's text as its owner hands it out, or None when
        nobody owns it or the owner does not answer in time."""
        requestor = _x.XCreateSimpleWindow(self._dpy, _x.XDefaultRootWindow(self._dpy),
                                           0, 0, 1, 1, 0, 0, 0)
        try:
            prop = self._atom("ZWACK_E2E_CLIP")
            _x.XConvertSelection(self._dpy, self._atom("CLIPBOARD"), self._atom("UTF8_STRING"),
                                 prop, requestor, _CURRENT_TIME)
            _x.XFlush(self._dpy)
            deadline = time.monotonic() + timeout
            event = _Event()
            while time.monotonic() < deadline:
                if not _x.XPending(self._dpy):
                    time.sleep(0.01)
                    continue
                _x.XNextEvent(self._dpy, ctypes.byref(event))
                if event.type != _SELECTION_NOTIFY or event.selection.requestor != requestor:
                    continue
                if event.selection.property == 0:
                    return None
                return self._read_property(requestor, prop)
            return None
        finally:
            _x.XDestroyWindow(self._dpy, requestor)
            _x.XFlush(self._dpy)

    def _read_property(self, window, prop):
        actual_type = Atom()
        actual_format = ctypes.c_int()
        items = ctypes.c_ulong()
        after = ctypes.c_ulong()
        data = ctypes.c_void_p()
        # Long enough for any text a test pastes (in 32-bit units).
        _x.XGetWindowProperty(self._dpy, window, prop, 0, 1 << 24, 1, _ANY_PROPERTY_TYPE,
                              ctypes.byref(actual_type), ctypes.byref(actual_format),
                              ctypes.byref(items), ctypes.byref(after), ctypes.byref(data))
        if not data:
            return ""
        try:
            return ctypes.string_at(data, items.value).decode("utf-8", "replace")
        finally:
            _x.XFree(data)

    def request_close(self, window):
        """What a window manager sends when its close box is clicked."""
        event = _Event()
        message = event.client_message
        message.type = _CLIENT_MESSAGE
        message.window = window
        message.message_type = self._atom("WM_PROTOCOLS")
        message.format = 32
        message.data.l[0] = self._atom("WM_DELETE_WINDOW")
        message.data.l[1] = _CURRENT_TIME
        if not _x.XSendEvent(self._dpy, window, 0, _NO_EVENT_MASK, ctypes.byref(event)):
            raise RuntimeError("XSendEvent failed")
        _x.XFlush(self._dpy)
