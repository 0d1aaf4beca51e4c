// Events, their handlers, and dispatch from a view up to the application.
//
// An event goes first to its target's handlers (the most recently installed first), then
// to each container of a view in turn, then to the view's window and last to the
// application, until a handler answers something other than eventNotHandledErr. The
// standard behaviour of a control (a push button sending its command, text landing in a
// field) runs only when every handler left the event alone.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/toolkit/types.h"

namespace toolkit {

struct Event {
  OSType eventClass = 0;
  std::uint32_t kind = 0;
  View* control = nullptr;            // control events: the view hit or drawn
  FourCharCode command = 0;           // command events: the command
  std::uint32_t commandMenuItem = 0;  // command events from a menu: the item number
  Menu* menu = nullptr;               // menu events and commands from a menu
  std::string text;                   // text input: the UTF-8 text typed or pasted
  char32_t character = 0;             // keyboard events: the character code
  std::uint32_t modifiers = 0;
  graphics::Context* context = nullptr;   // draw events: where to draw
  Window* window = nullptr;               // window events
  ControlPartCode part = kControlNoPart;  // focus events: the part focused, or none
  // Sent to the target's own handlers only, never on up the chain.
  bool targetOnly = false;
  // The control's standard behaviour for the event (text landing in a field), run once
  // when every handler passed the event on: by CallNextEventHandler, so the handler that
  // passed it sees the result, or else by whoever sent it (RunStandardBehavior). Empty
  // for none.
  std::function<OSStatus(Event&)> standard;
  // Parameters of events of the system's own classes (such as 'OPDE'), by name.
  std::map<OSType, std::vector<std::uint8_t>> parameters;
};

using EventHandlerRef = std::uint64_t;
// Passed to a handler; CallNextEventHandler hands the event on to the handlers behind it.
using EventHandlerCallRef = const void*;
using EventHandlerProc = OSStatus (*)(EventHandlerCallRef next, Event* event, void* userData);

struct EventTypeSpec {
  OSType eventClass;
  std::uint32_t kind;
};

struct HandlerRecord {
  EventHandlerRef ref;
  EventHandlerProc proc;
  std::vector<EventTypeSpec> types;
  void* userData;
};

// Something handlers can be installed on: a view, a window or the application.
class EventTarget {
 public:
  EventTarget();
  EventTarget(const EventTarget&) = delete;
  EventTarget& operator=(const EventTarget&) = delete;
  virtual ~EventTarget();
  // The next target an unhandled event goes to, or null.
  virtual EventTarget* nextTarget() const = 0;
  std::size_t handlerCount() const { return handlers_.size(); }

 private:
  friend struct Dispatcher;
  std::vector<HandlerRecord> handlers_;
};

// Installs proc on target for the listed event types; userData is handed to it as is.
// *ref (may be null) receives a reference for RemoveEventHandler. paramErr for a null
// target or proc or an empty list.
[[nodiscard]] OSStatus InstallEventHandler(EventTarget* target, EventHandlerProc proc,
                                           std::vector<EventTypeSpec> types, void* userData,
                                           EventHandlerRef* ref);
// Removes an installed handler. paramErr when it is not installed (any more): removing
// twice, or after its target went, is harmless.
[[nodiscard]] OSStatus RemoveEventHandler(EventHandlerRef ref);
// Sends event to target and on up the chain; the result of the handler that answered,
// else eventNotHandledErr. The standard behaviour of controls is not run.
[[nodiscard]] OSStatus SendEventToEventTarget(Event* event, EventTarget* target);
// From inside a handler: lets the handlers after this one see the event and, when none
// of them takes it, runs its standard behaviour, whose result it returns.
[[nodiscard]] OSStatus CallNextEventHandler(EventHandlerCallRef next, Event* event);
// Runs the event's standard behaviour unless it ran already; eventNotHandledErr when
// there is none (left).
[[nodiscard]] OSStatus RunStandardBehavior(Event* event);
// Whether target still exists (it may have gone while a handler ran).
bool IsEventTargetAlive(const EventTarget* target);
// True for a process-command event; false for any other and for null.
bool IsCommandProcessEvent(const Event* event);

}  // namespace toolkit
