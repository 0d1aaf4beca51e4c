// The scripted user of the dialog tests, with a hook that may look at (or act on) the
// front window before each of its actions.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/toolkit/script.h"

class WatchingUser : public toolkit::EventSource {
 public:
  // The hook is told how many actions came before this one.
  using Hook = std::function<void(toolkit::Window&, int)>;

  // name is the script's name in what its parse and its failures say.
  WatchingUser(const std::string& script, const std::string& name, Hook hook)
      : hook_(std::move(hook)) {
    std::vector<toolkit::ScriptAction> actions;
    std::string error;
    EXPECT_EQ(toolkit::ParseScript(script, name, {}, &actions, &error), noErr) << error;
    user_ = std::make_unique<toolkit::ScriptedUser>(name, std::move(actions));
  }
  OSStatus nextAction(toolkit::Window& window) override {
    if (hook_) hook_(window, step_);
    ++step_;
    return user_->nextAction(window);
  }
  OSStatus answerAlert(const toolkit::AlertRecord& alert, int* button) override {
    return user_->answerAlert(alert, button);
  }
  const toolkit::ScriptedUser& user() const { return *user_; }

 private:
  std::unique_ptr<toolkit::ScriptedUser> user_;
  Hook hook_;
  int step_ = 0;
};
