/*
 * Lets programs define their own view classes. A registry maps each class ID to a factory;
 * CreateCustomView makes a user pane, attaches the factory's object to it and installs one handler
 * that turns draw, hit, focus, key and dispose events into work on that object. The data and size
 * functions ask the object first and fall back to the plain view. A class must be registered
 * before views of it are made, and its base before it. The dispose event destroys the object ahead
 * of its Instance, so an Instance can be found with no object in it.
 */
#include "platform/toolkit/custom_view.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <new>
#include <vector>

#include "platform/toolkit/drag.h"
#include "platform/toolkit/text_view.h"

namespace toolkit {

namespace {

// The code under which a view keeps the object of its class.
constexpr OSType kCustomViewBehavior = FourCC("hiob");

// The base is checked at registration, but CreateCustomView calls just the named class's factory,
// so inherited behaviour has to come from the object that factory makes.
struct ViewClass {
  std::string base;
  CustomViewFactory factory;
};

// Built on first use, so classes can be registered from static initialisers in any order.
// std::less<> allows lookup by string_view without making a string.
std::map<std::string, ViewClass, std::less<>>& Classes() {
  static std::map<std::string, ViewClass, std::less<>> classes;
  return classes;
}

// What a view of a class keeps: its object and the handler that serves it.
struct Instance {
  Instance() = default;
  // A copy would remove the same event handler a second time when destroyed.
  Instance(const Instance&) = delete;
  Instance& operator=(const Instance&) = delete;
  ~Instance() {
    // The object normally went with the view's dispose event, while the view was whole.
    object.reset();
    if (handler) (void)RemoveEventHandler(handler);
  }
  std::string classID;
  std::unique_ptr<CustomView> object;
  // Zero until InstallEventHandler succeeds, which tells the destructor whether there is a handler
  // to remove.
  EventHandlerRef handler = 0;
  // Set while SetKeyboardFocus has asked the class already, so the focus event that
  // follows does not ask again.
  bool focusing = false;
};

Instance* InstanceOf(const View* view) {
  // The cast holds only as long as nothing else stores state under kCustomViewBehavior.
  return view ? static_cast<Instance*>(view->behaviorState(kCustomViewBehavior)) : nullptr;
}

// userData is a plain pointer to the Instance, whose destructor removes this handler, so it must
// not be freed any other way. Once the object is gone, events pass through unanswered.
OSStatus InstanceEvents(EventHandlerCallRef, Event* event, void* userData) {
  auto* instance = static_cast<Instance*>(userData);
  if (!event || !instance || !instance->object) return eventNotHandledErr;
  CustomView& object = *instance->object;
  View* view = object.view();
  if (event->eventClass == kEventClassControl) {
    // Events of views inside this one can climb to this handler; they are not for this object.
    if (event->control != view) return eventNotHandledErr;
    switch (event->kind) {
      case kEventControlDispose:
        // The class's destruct step runs while the view is still whole.
        instance->object.reset();
        // Left unanswered so that other handlers hear of the disposal too.
        return eventNotHandledErr;
      case kEventControlDraw:
        if (!event->context) return eventNotHandledErr;
        object.draw(*event->context, ViewDrawingBounds(*view));
        return noErr;
      case kEventControlHit:
        // The object's answer stands: eventNotHandledErr lets the hit travel on and, in
        // SendControlHit, lets the view's command go out.
        return object.hit(event->part);
      case kEventControlSetFocusPart: {
        if (instance->focusing) return noErr;
        Window* window = view->window();
        if (event->part == kControlFocusNoPart) {
          (void)object.setFocusPart(kControlFocusNoPart);
          view->redraw();
          return noErr;
        }
        // The window's traversal (or a plain setFocus) moved the focus here.
        const ControlPartCode now = object.setFocusPart(kControlFocusNextPart);
        view->redraw();
        if (now == kControlFocusNoPart && window && window->focus() == view)
          (void)window->setFocus(nullptr);
        return noErr;
      }
      default:
        return eventNotHandledErr;
    }
  }
  if (event->eventClass == kEventClassKeyboard && event->kind == kEventRawKeyDown)
    return object.keyDown(event->character, event->modifiers);
  return eventNotHandledErr;
}

const EventTypeSpec kInstanceEventTypes[] = {
    {kEventClassControl, kEventControlDispose}, {kEventClassControl, kEventControlDraw},
    {kEventClassControl, kEventControlHit},     {kEventClassControl, kEventControlSetFocusPart},
    {kEventClassKeyboard, kEventRawKeyDown},
};

}  // namespace

OSStatus CustomView::dragReceive(Drag& drag) {
  (void)drag;
  // A class that does not override this refuses every drop.
  return dragNotAcceptedErr;
}

OSStatus RegisterViewClass(std::string_view classID, std::string_view baseClassID,
                           CustomViewFactory factory) {
  if (classID.empty() || !factory) return paramErr;
  auto& classes = Classes();
  // The built-in base class is not in the map, so its name is compared separately here and in the
  // base test below.
  if (classes.find(classID) != classes.end() || classID == kHIViewClassID)
    return hiObjectClassExistsErr;
  if (baseClassID != kHIViewClassID && classes.find(baseClassID) == classes.end())
    return hiObjectCannotSubclassErr;
  classes.emplace(std::string(classID), ViewClass{std::string(baseClassID), factory});
  return noErr;
}

bool IsViewClassRegistered(std::string_view classID) {
  return Classes().find(classID) != Classes().end();
}

// On failure after the view is made, the view is disposed of and *view stays null. The steps are
// ordered so that initialize runs with the handler installed and the object already found by
// GetCustomView.
OSStatus CreateCustomView(Window* window, View* container, std::string_view classID,
                          const Rect& bounds, std::span<const std::uint8_t> initData, View** view) {
  if (!view) return paramErr;
  *view = nullptr;
  const auto found = Classes().find(classID);
  if (found == Classes().end()) return hiObjectClassNotFoundErr;
  View* made = nullptr;
  if (OSStatus err = CreateView(window, container, ViewKind::kUserPane, bounds, &made)) return err;
  // A failed allocation and a factory that returns null are both reported as memFullErr.
  std::shared_ptr<Instance> instance(new (std::nothrow) Instance);
  if (instance) instance->object = found->second.factory(made);
  if (!instance || !instance->object) {
    (void)DisposeView(made);
    return memFullErr;
  }
  instance->classID = std::string(classID);
  std::vector<EventTypeSpec> types(std::begin(kInstanceEventTypes), std::end(kInstanceEventTypes));
  if (OSStatus err = InstallEventHandler(made, InstanceEvents, std::move(types), instance.get(),
                                         &instance->handler)) {
    (void)DisposeView(made);
    return err;
  }
  // The view now shares ownership, which keeps the handler's plain pointer good after this
  // function returns.
  made->setBehaviorState(kCustomViewBehavior, instance);
  if (OSStatus err = instance->object->initialize(initData)) {
    (void)DisposeView(made);
    return err;
  }
  // Asked after initialize, so the answer may depend on the initial data.
  made->setTakesFocus(instance->object->takesFocus());
  *view = made;
  return noErr;
}

// Null both for a plain view and for a custom view whose object went with the dispose event.
CustomView* GetCustomView(const View* view) {
  Instance* instance = InstanceOf(view);
  return instance ? instance->object.get() : nullptr;
}

std::string GetViewClassID(const View* view) {
  Instance* instance = InstanceOf(view);
  return instance ? instance->classID : std::string();
}

OSStatus SetControlData(View* view, ControlPartCode part, OSType tag, std::size_t size,
                        const void* data) {
  // Null data is allowed with size 0 and reaches the object as an empty span.
  if (!view || (size > 0 && !data)) return paramErr;
  const std::span<const std::uint8_t> bytes(static_cast<const std::uint8_t*>(data), size);
  if (CustomView* object = GetCustomView(view)) return object->setData(tag, part, bytes);
  // A plain view has no use for part; only a custom object receives it.
  return view->setData(tag, bytes);
}

OSStatus GetControlData(View* view, ControlPartCode part, OSType tag, std::size_t size, void* data,
                        std::size_t* actualSize) {
  if (!view) return paramErr;
  if (CustomView* object = GetCustomView(view)) {
    // Null data becomes an empty span, so a caller can ask for the size alone.
    const std::span<std::uint8_t> bytes(static_cast<std::uint8_t*>(data), data ? size : 0);
    return object->getData(tag, part, bytes, actualSize);
  }
  std::vector<std::uint8_t> bytes;
  if (OSStatus err = view->getData(tag, &bytes)) return err;
  if (actualSize) *actualSize = bytes.size();
  // Copies no more than the caller's buffer holds while *actualSize gives the full length: 10
  // bytes read into a buffer of 4 copies 4 and reports 10.
  if (data && !bytes.empty()) std::memcpy(data, bytes.data(), std::min(size, bytes.size()));
  return noErr;
}

graphics::Size GetViewOptimalSize(const View* view) {
  if (!view) return {};
  if (const CustomView* object = GetCustomView(view)) return object->optimalSize();
  return {view->bounds().width, view->bounds().height};
}

graphics::Size GetViewMinimumSize(const View* view) {
  // A null view is caught by GetCustomView, and a plain view has a minimum of zero by zero.
  if (const CustomView* object = GetCustomView(view)) return object->minimumSize();
  return {};
}

// For a custom view the object decides first which part takes the focus, and the window then
// follows its answer. It can refuse, in which case the window drops the focus if this view had it.
OSStatus SetKeyboardFocus(View* view, ControlPartCode part) {
  if (!view || !view->window()) return paramErr;
  Window* window = view->window();
  Instance* instance = InstanceOf(view);
  if (!instance) return window->setFocus(part == kControlFocusNoPart ? nullptr : view);
  const ControlPartCode now = instance->object->setFocusPart(part);
  view->redraw();
  // Must be set before setFocus, whose focus event would otherwise make InstanceEvents ask the
  // object again and move it on to its next part.
  instance->focusing = true;
  OSStatus err = noErr;
  if (now != kControlFocusNoPart) {
    err = window->setFocus(view);
  } else if (window->focus() == view) {
    err = window->setFocus(nullptr);
  }
  // The view may be gone if a handler of the old focus closed things.
  if (IsEventTargetAlive(view))
    if ((instance = InstanceOf(view)) != nullptr) instance->focusing = false;
  return err;
}

}  // namespace toolkit
