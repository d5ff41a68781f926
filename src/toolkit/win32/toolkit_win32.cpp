// SPDX-License-Identifier: MIT
// The toolkit on the Win32 API alone (user32, gdi32, comctl32): one native
// window, laid out in 96-DPI pixels scaled to its monitor's resolution (the
// manifest makes the program per-monitor DPI aware), with the dialog
// manager's keyboard handling (Tab, Shift+Tab) in the message loop.
#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>

#include <stdexcept>
#include <string>

#include "placement.h"
#include "toolkit.h"

namespace toolkit {

namespace {

constexpr UINT kBaseDpi = 96;
constexpr wchar_t kFormClass[] = L"DdsToolkitForm";
// Command ids of our controls start here, clear of IDOK (1) and IDCANCEL (2),
// which the dialog manager sends for Enter and Escape: those press nothing.
constexpr int kFirstControlId = 100;

int g_open_forms = 0;

HINSTANCE Instance() { return GetModuleHandleW(nullptr); }

std::wstring Wide(std::string_view text) {
  if (text.empty()) return {};
  const int size =
      MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
  return wide;
}

std::string Utf8(std::wstring_view text) {
  if (text.empty()) return {};
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                       nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), narrow.data(), size,
                      nullptr, nullptr);
  return narrow;
}

int Scaled(int pixels, UINT dpi) { return MulDiv(pixels, static_cast<int>(dpi), kBaseDpi); }

[[noreturn]] void Fail(const char* what) {
  throw std::runtime_error(std::string(what) + " (system error " + std::to_string(GetLastError()) +
                           ")");
}

void ShowBox(std::string_view text, UINT icon) {
  // No owner: centred on the screen; task-modal: the form waits meanwhile.
  MessageBoxW(nullptr, Wide(text).c_str(), Wide(ApplicationTitle()).c_str(),
              MB_OK | MB_TASKMODAL | MB_SETFOREGROUND | icon);
}

LRESULT CALLBACK FormProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

}  // namespace

struct Control::Native {
  ~Native() {
    if (label && IsWindow(label)) DestroyWindow(label);
    if (window && IsWindow(window)) DestroyWindow(window);
  }
  Form::Native* form = nullptr;
  HWND window = nullptr;  // the edit or the button
  HWND label = nullptr;   // a labeled edit's caption
  std::wstring caption;   // the label's text
  RECT bounds = {};       // at 96 DPI
  std::function<void()> on_click;
};

struct Form::Native {
  ~Native() {
    if (window && IsWindow(window)) DestroyWindow(window);
    if (font) DeleteObject(font);
  }

  // Makes the font for the window's resolution and places every control.
  void Layout() {
    if (font) DeleteObject(font);
    font =
        CreateFontW(-MulDiv(static_cast<int>(points * 100), static_cast<int>(dpi), 72 * 100), 0, 0,
                    0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                    CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, family.c_str());
    for (Control::Native* control : controls) Place(*control);
  }

  void Place(Control::Native& control) const {
    const RECT& b = control.bounds;
    const int left = Scaled(b.left, dpi), top = Scaled(b.top, dpi);
    SendMessageW(control.window, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    MoveWindow(control.window, left, top, Scaled(b.right - b.left, dpi),
               Scaled(b.bottom - b.top, dpi), TRUE);
    if (control.label) {
      // Sized to its text in the form's font, its bottom edge 3 pixels
      // (scaled) above the edit.
      HDC context = GetDC(window);
      const HGDIOBJ previous = SelectObject(context, font);
      SIZE text = {};
      GetTextExtentPoint32W(context, control.caption.c_str(),
                            static_cast<int>(control.caption.size()), &text);
      SelectObject(context, previous);
      ReleaseDC(window, context);
      SendMessageW(control.label, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
      MoveWindow(control.label, left, top - Scaled(LabeledEdit::kLabelSpacing, dpi) - text.cy,
                 text.cx, text.cy, TRUE);
    }
  }

  // The outer window's size for the client size at the current resolution.
  SIZE OuterSize() const {
    RECT outer = {0, 0, Scaled(client_width, dpi), Scaled(client_height, dpi)};
    AdjustWindowRectExForDpi(&outer, kStyle, FALSE, 0, dpi);
    return {outer.right - outer.left, outer.bottom - outer.top};
  }

  static constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;

  HWND window = nullptr;
  HFONT font = nullptr;
  std::wstring family = L"MS Sans Serif";
  double points = 8;
  UINT dpi = kBaseDpi;
  int client_width = 0, client_height = 0;  // at 96 DPI
  std::vector<Control::Native*> controls;
  HWND focus = nullptr;  // the control that has, or will get, the focus
};

namespace {

Control::Native* ControlOf(Form::Native& form, HWND window) {
  for (Control::Native* control : form.controls) {
    if (control->window == window) return control;
  }
  return nullptr;
}

LRESULT CALLBACK FormProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* form = reinterpret_cast<Form::Native*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (!form) return DefWindowProcW(window, message, wparam, lparam);
  switch (message) {
    case WM_COMMAND:
      if (HIWORD(wparam) == BN_CLICKED && lparam != 0) {
        Control::Native* control = ControlOf(*form, reinterpret_cast<HWND>(lparam));
        if (control && control->on_click) RunHandler(control->on_click);
      }
      return 0;  // IDOK and IDCANCEL, from Enter and Escape, press nothing
    case WM_ACTIVATE:
      // Where the focus was when the window lost it, it is again.
      if (LOWORD(wparam) == WA_INACTIVE) {
        if (HWND focused = GetFocus(); focused && IsChild(window, focused)) form->focus = focused;
      } else if (form->focus) {
        SetFocus(form->focus);
      }
      return 0;
    case WM_CTLCOLORSTATIC:  // the labels, on the button-face background
      SetBkMode(reinterpret_cast<HDC>(wparam), TRANSPARENT);
      SetTextColor(reinterpret_cast<HDC>(wparam), GetSysColor(COLOR_WINDOWTEXT));
      return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    case WM_DPICHANGED: {
      form->dpi = HIWORD(wparam);
      form->Layout();
      const RECT* suggested = reinterpret_cast<const RECT*>(lparam);
      const SIZE outer = form->OuterSize();
      SetWindowPos(window, nullptr, suggested->left, suggested->top, outer.cx, outer.cy,
                   SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }
    case WM_CLOSE:
      DestroyWindow(window);
      return 0;
    case WM_DESTROY:
      SetWindowLongPtrW(window, GWLP_USERDATA, 0);
      form->window = nullptr;
      if (--g_open_forms == 0) PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(window, message, wparam, lparam);
  }
}

void RegisterFormClass() {
  static const bool registered = [] {
    WNDCLASSEXW form_class = {};
    form_class.cbSize = sizeof form_class;
    form_class.lpfnWndProc = FormProcedure;
    form_class.hInstance = Instance();
    form_class.hIcon = LoadIconW(Instance(), MAKEINTRESOURCEW(1));  // the program's own
    form_class.hIconSm = form_class.hIcon;
    form_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    form_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    form_class.lpszClassName = kFormClass;
    return RegisterClassExW(&form_class) != 0;
  }();
  if (!registered) Fail("Cannot register the window class");
}

// A child window of the form, in its tab sequence.
HWND MakeChild(Form::Native& form, const wchar_t* window_class, std::wstring_view text, DWORD style,
               DWORD extended_style = 0) {
  const auto id = static_cast<INT_PTR>(kFirstControlId + form.controls.size());
  HWND child = CreateWindowExW(extended_style, window_class, std::wstring(text).c_str(),
                               WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, form.window,
                               reinterpret_cast<HMENU>(id), Instance(), nullptr);
  if (!child) Fail("Cannot create a control");
  return child;
}

}  // namespace

Application::Application(int&, char**) {
  INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);
}

Application::~Application() = default;

int Application::Run() {
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    // Tab and Shift+Tab between the controls, as a dialog does.
    HWND top = GetAncestor(message.hwnd, GA_ROOT);
    if (top && IsDialogMessageW(top, &message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return static_cast<int>(message.wParam);
}

std::string Translate(const char*, const char* text) { return text; }

std::string ApplicationTitle() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(path.size() * 2);
  }
  std::wstring name = path.substr(path.find_last_of(L"\\/") + 1);
  if (const std::size_t dot = name.find_last_of(L'.'); dot != std::wstring::npos) name.resize(dot);
  return Utf8(name);
}

void ShowMessage(std::string_view text) { ShowBox(text, 0); }

void ShowWarning(std::string_view text) { ShowBox(text, MB_ICONWARNING); }

void ShowError(std::string_view text) { ShowBox(text, MB_ICONERROR); }

Control::Control(std::unique_ptr<Native> native) : native_(std::move(native)) {}
Control::~Control() = default;

void Control::SetFocus() {
  native_->form->focus = native_->window;
  if (IsWindowVisible(native_->form->window)) ::SetFocus(native_->window);
}

LabeledEdit::LabeledEdit(std::string_view caption, Form& parent)
    : Control(std::make_unique<Native>()) {
  Native& edit = native();
  edit.form = &parent.native();
  edit.caption = Wide(caption);
  edit.label = MakeChild(*edit.form, L"STATIC", edit.caption, SS_LEFT | SS_NOPREFIX);
  edit.window = MakeChild(*edit.form, L"EDIT", L"", WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE);
  SendMessageW(edit.window, EM_SETLIMITTEXT, 0, 0);  // no limit but the system's
  parent.Adopt(this);
}

void LabeledEdit::SetBounds(int left, int top, int width, int height) {
  native().bounds = {left, top, left + width, top + height};
  native().form->Place(native());
}

std::string LabeledEdit::Text() const {
  const int length = GetWindowTextLengthW(native().window);
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(native().window, text.data(), length + 1)));
  return Utf8(text);
}

void LabeledEdit::SetText(std::string_view text) {
  SetWindowTextW(native().window, Wide(text).c_str());
}

Button::Button(std::string_view caption, Form& parent) : Control(std::make_unique<Native>()) {
  Native& button = native();
  button.form = &parent.native();
  // A plain push button, never BS_DEFPUSHBUTTON: Enter does not press it.
  button.window = MakeChild(*button.form, L"BUTTON", Wide(caption), WS_TABSTOP | BS_PUSHBUTTON);
  parent.Adopt(this);
}

void Button::SetBounds(int left, int top, int width, int height) {
  native().bounds = {left, top, left + width, top + height};
  native().form->Place(native());
}

void Button::OnClick(std::function<void()> handler) { native().on_click = std::move(handler); }

Form::Form(std::string_view caption, int left, int top, int client_width, int client_height)
    : native_(std::make_unique<Native>()) {
  RegisterFormClass();
  Native& form = *native_;
  form.client_width = client_width;
  form.client_height = client_height;
  form.window = CreateWindowExW(0, kFormClass, Wide(caption).c_str(), Native::kStyle, 0, 0, 0, 0,
                                nullptr, nullptr, Instance(), nullptr);
  if (!form.window) Fail("Cannot create the window");
  SetWindowLongPtrW(form.window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&form));
  ++g_open_forms;
  // The designed position and size, at the resolution of the window's
  // monitor, moved just enough to lie within that monitor's work area where
  // it would reach beyond it (a small screen, a high resolution).
  form.dpi = GetDpiForWindow(form.window);
  const SIZE outer = form.OuterSize();
  ScreenRect placed = {Scaled(left, form.dpi), Scaled(top, form.dpi), outer.cx, outer.cy};
  const RECT designed = {placed.left, placed.top, placed.left + placed.width,
                         placed.top + placed.height};
  MONITORINFO monitor = {};
  monitor.cbSize = sizeof monitor;
  if (GetMonitorInfoW(MonitorFromRect(&designed, MONITOR_DEFAULTTONEAREST), &monitor)) {
    const RECT& work = monitor.rcWork;
    placed =
        FitWithin(placed, {work.left, work.top, work.right - work.left, work.bottom - work.top});
  }
  SetWindowPos(form.window, nullptr, placed.left, placed.top, placed.width, placed.height,
               SWP_NOZORDER | SWP_NOACTIVATE);
  form.Layout();
}

Form::~Form() {
  // The controls' windows first, while the form's stands, then the form's
  // window and its font.
  controls_.clear();
  native_.reset();
}

void Form::Adopt(Control* control) {
  controls_.emplace_back(control);
  native_->controls.push_back(&control->native());
}

void Form::SetFont(std::string_view family, double points) {
  // Windows has the classic faces, and substitutes a close one for a face it
  // lacks ("MS Sans Serif" becomes its TrueType heir, "Microsoft Sans Serif").
  native_->family = Wide(family);
  native_->points = points;
  native_->Layout();
}

void Form::SetTabOrder(std::initializer_list<Control*> controls) {
  // The dialog manager tabs in z-order: put the controls in it one after another.
  HWND previous = HWND_TOP;
  for (Control* control : controls) {
    SetWindowPos(control->native().window, previous, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    previous = control->native().window;
  }
}

void Form::Show() {
  ShowWindow(native_->window, SW_SHOWNORMAL);
  UpdateWindow(native_->window);
  if (native_->focus) ::SetFocus(native_->focus);
}

void Form::Close() {
  if (native_->window) DestroyWindow(native_->window);
}

}  // namespace toolkit
