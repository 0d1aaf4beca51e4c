// Sample printers and small inline PPDs for the PPD bridge and installed-options tests.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/cf/diagnostics.h"
#include "platform/print/session.h"
#include "shell/plugin_frame.h"
#include "tests/cf/test_support.h"
#include "vocabulary/ppd_text.h"

namespace ppd_testing {

inline std::string SamplePPD(const std::string& name) {
  return std::string(OMBREL_TEST_DATA) + "/ppd/" + name;
}

// The lines every inline PPD starts with; body follows them.
inline std::string InlinePPD(const std::string& body, const std::string& encoding = "ISOLatin1") {
  std::string text = "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n";
  if (!encoding.empty()) text += "*LanguageEncoding: " + encoding + "\n";
  return text + "*Manufacturer: \"Ombrel\"\n*ModelName: \"Ombrel Inline\"\n" + body;
}

// Writes text to a file of its own and opens it with libcups; null when libcups refuses.
class InlinePPDFile {
 public:
  explicit InlinePPDFile(const std::string& text) : path_(dir_ / "inline.ppd") {
    testing_support::WriteText(path_, text);
    ppd_.reset(ppdOpenFile(path_.c_str()));
  }
  ppd_file_t* get() const { return ppd_.get(); }
  const std::string& path() const { return path_; }

 private:
  testing_support::TempDir dir_;
  std::string path_;
  PPDFilePtr ppd_;
};

// Opens a sample printer by file name.
inline PPDFilePtr OpenSample(const std::string& name) {
  return PPDFilePtr(ppdOpenFile(SamplePPD(name).c_str()));
}

// Every line written through cf::Diagnose while it lives.
class DiagnosticCapture {
 public:
  DiagnosticCapture() {
    previous_ = cf::SetDiagnosticSink([this](std::string_view text) { text_ += text; });
  }
  ~DiagnosticCapture() { cf::SetDiagnosticSink(previous_); }
  const std::string& text() const { return text_; }

 private:
  std::string text_;
  cf::DiagnosticSink previous_;
};

// A print session made current the way the plug-in frame's Initialize makes it.
class CurrentSession {
 public:
  CurrentSession() { (void)OmbrelPDEInitialize(nullptr, nullptr, nullptr, nullptr, &session_); }
  ~CurrentSession() { (void)OmbrelPDETerminate(nullptr, 0); }
  print::Session& session() { return session_; }
  void setPrinter(const std::string& ppdPath) { session_.setCurrentPrinter({"printer", ppdPath}); }

 private:
  print::Session session_;
};

}  // namespace ppd_testing
