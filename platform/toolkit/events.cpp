#include "platform/toolkit/events.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace toolkit {

namespace {

constexpr cf::StatusText kToolkitTexts[] = {
    {eventNotHandledErr, "the event was not handled"},
    {eventLoopQuitErr, "the loop was asked to end"},
    {errInvalidWindowRef, "no such window"},
    {errControlPropertyNotFound, "the view has no such property"},
    {errDataNotSupported, "the view has no such data"},
    {errUnknownControl, "no such view"},
    {errControlIsNotEmbedder, "the view holds no other views"},
    {errCantEmbedIntoSelf, "a view cannot hold its own container"},
    {errControlDisabled, "the view is hidden or disabled"},
    {kLayoutFileNotFoundErr, "the layout file is missing"},
    {kLayoutWrongTypeErr, "the layout describes no windows"},
    {kLayoutObjectNotFoundErr, "the layout has no such window"},
    {kLayoutMalformedErr, "the layout does not parse"},
    {kScriptExhaustedErr, "the scenario has no action left"},
    {kScriptMismatchErr, "the next action is for another window"},
    {kHelpBookNotRegisteredErr, "no help book"},
    {errDataBrowserPropertyNotFound, "the list has no such column"},
};
[[maybe_unused]] const bool kRegistered = cf::RegisterStatusTexts(kToolkitTexts);

// Every live target and where each handler is installed, so a handler that disposes of
// its own window (or removes another handler) in the middle of a dispatch stops the
// dispatch there instead of touching freed memory.
struct Registry {
  std::unordered_set<const EventTarget*> targets;
  std::unordered_map<EventHandlerRef, EventTarget*> handlers;
  EventHandlerRef next = 1;
};
Registry& Reg() {
  static Registry registry;
  return registry;
}

bool Alive(const EventTarget* target) {
  return Reg().targets.count(target) != 0;
}

struct NextCall {
  EventTarget* target;
  std::vector<EventHandlerRef> remaining;  // handlers of target still to see the event
};

bool Wants(const HandlerRecord& h, const Event& e) {
  return std::any_of(h.types.begin(), h.types.end(), [&](const EventTypeSpec& t) {
    return t.eventClass == e.eventClass && t.kind == e.kind;
  });
}

}  // namespace

struct Dispatcher {
  // Runs the handlers in call.remaining, then the chain above call.target.
  static OSStatus Continue(NextCall& call, Event* event) {
    while (!call.remaining.empty()) {
      const EventHandlerRef ref = call.remaining.back();
      call.remaining.pop_back();
      auto found = Reg().handlers.find(ref);
      if (found == Reg().handlers.end() || found->second != call.target) continue;
      const auto& list = call.target->handlers_;
      auto h = std::find_if(list.begin(), list.end(),
                            [&](const HandlerRecord& r) { return r.ref == ref; });
      if (h == list.end()) continue;
      EventHandlerProc proc = h->proc;
      void* userData = h->userData;
      const OSStatus result = proc(&call, event, userData);
      if (result != eventNotHandledErr) return result;
      // The handler passed the event on itself, or its target went away.
      if (!call.target || !Alive(call.target)) return eventNotHandledErr;
    }
    EventTarget* next = event->targetOnly ? nullptr : call.target->nextTarget();
    return next ? Dispatch(next, event) : eventNotHandledErr;
  }

  static OSStatus Dispatch(EventTarget* target, Event* event) {
    NextCall call{target, {}};
    // Newest first: the list is popped from the back, so it is kept oldest first.
    for (const auto& h : target->handlers_)
      if (Wants(h, *event)) call.remaining.push_back(h.ref);
    return Continue(call, event);
  }

  static std::vector<HandlerRecord>& Handlers(EventTarget* target) { return target->handlers_; }
};

EventTarget::EventTarget() {
  Reg().targets.insert(this);
}

EventTarget::~EventTarget() {
  for (const auto& h : handlers_) Reg().handlers.erase(h.ref);
  Reg().targets.erase(this);
}

OSStatus InstallEventHandler(EventTarget* target, EventHandlerProc proc,
                             std::vector<EventTypeSpec> types, void* userData,
                             EventHandlerRef* ref) {
  if (!target || !proc || types.empty()) return paramErr;
  Registry& reg = Reg();
  const EventHandlerRef id = reg.next++;
  Dispatcher::Handlers(target).push_back({id, proc, std::move(types), userData});
  reg.handlers[id] = target;
  if (ref) *ref = id;
  return noErr;
}

OSStatus RemoveEventHandler(EventHandlerRef ref) {
  auto found = Reg().handlers.find(ref);
  if (found == Reg().handlers.end()) return paramErr;
  auto& list = Dispatcher::Handlers(found->second);
  list.erase(std::remove_if(list.begin(), list.end(),
                            [&](const HandlerRecord& r) { return r.ref == ref; }),
             list.end());
  Reg().handlers.erase(found);
  return noErr;
}

OSStatus SendEventToEventTarget(Event* event, EventTarget* target) {
  if (!event || !target || !Alive(target)) return paramErr;
  return Dispatcher::Dispatch(target, event);
}

OSStatus CallNextEventHandler(EventHandlerCallRef next, Event* event) {
  if (!next || !event) return paramErr;
  auto* call = static_cast<NextCall*>(const_cast<void*>(next));
  if (!call->target || !Alive(call->target)) return eventNotHandledErr;
  // The rest of this target's handlers and the chain above run now; the dispatch that
  // called this handler then has nothing left to do.
  NextCall rest{call->target, std::move(call->remaining)};
  call->remaining.clear();
  call->target = nullptr;
  const OSStatus result = Dispatcher::Continue(rest, event);
  return result == eventNotHandledErr ? RunStandardBehavior(event) : result;
}

OSStatus RunStandardBehavior(Event* event) {
  if (!event || !event->standard) return eventNotHandledErr;
  // Once only: the sender runs it too when the handlers leave the event alone.
  auto standard = std::move(event->standard);
  event->standard = nullptr;
  return standard(*event);
}

bool IsEventTargetAlive(const EventTarget* target) {
  return Alive(target);
}

bool IsCommandProcessEvent(const Event* event) {
  return event && event->eventClass == kEventClassCommand && event->kind == kEventCommandProcess;
}

}  // namespace toolkit
