// The panel shell: the one dialog extension of the features bundle. It loads the built-in
// panels from its bundle by entry-point name, shows one at a time with a popup and two
// arrow buttons to choose it, forwards every operation to every panel, writes the client
// information into the ticket and vets the dialog's Print button.
#pragma once

#include <cstdint>

#include "platform/cf/bundle.h"
#include "platform/cf/values.h"
#include "platform/print/pde.h"

// Codes of the extension operations.
inline constexpr OSStatus kPMInvalidPDEContext = -9530;  // no context, or a failed set-up

inline constexpr char kOmbrelFeaturesBundleID[] = "com.ombrel.print.pde.ombrelfeatures.md4410";
inline constexpr char kOmbrelFeaturesKind[] = "com.ombrel.print.pde.ombrelfeatureskind";
inline constexpr char kPaperOutputEntryPoint[] = "GetPaperOutputPanelInterface";

// A panel's function table: the ten slots of the extension interface, slots 0 to 2 null.
using PanelInterface = print::PlugInIntfVTable;
// A panel's entry point: *holder receives a holder pointing at the panel's table, both
// allocated by MakePanelInterface and owned by the caller; returns 0.
using PanelEntryPoint = OSStatus (*)(PanelInterface*** holder);

// The entry points the shell loads, in panel order, ending with null.
extern const char* const PanelInterfaces[];

// What entry points return: a new holder and table with slots 3 to 9 of operations and
// slots 0 to 2 null, stored in *holder. On allocation failure *holder is null. Returns 0;
// paramErr for a null holder.
[[nodiscard]] OSStatus MakePanelInterface(const PanelInterface& operations,
                                          PanelInterface*** holder);
// Frees a holder and its table made by MakePanelInterface; null is ignored.
void FreePanelInterface(PanelInterface** holder);

// A panel's title: the text for key in the bundle's "Localizable" table, or key itself
// without a bundle. Returns a new reference.
cf::Ref<const cf::String> CopyPanelTitle(const cf::Bundle* bundle, const char* key);
// Answers the out-arguments of a panel's Prologue: the panel's creator, the features'
// panel kind (borrowed), a new reference to title for the dialog to release, and no size
// wish (0 by 0). Null out-arguments are skipped.
void AnswerPanelPrologue(OSType panelCreator, const cf::String* title, OSType* creator,
                         const cf::String** kind, const cf::String** titleOut, std::uint32_t* maxH,
                         std::uint32_t* maxV);

// What the Print check reads from the Paper/Output panel: its job type (the values of
// JobTypeMap), the secure-print passcode (borrowed from the panel; null for none) and
// the number of fax recipients (0 without a list).
struct PaperOutputJobState {
  std::int32_t jobType = 0;
  const cf::String* securePasscode = nullptr;
  long faxRecipientCount = 0;
};
// The Paper/Output panel tells the shell how to read its context; null forgets it.
using PaperOutputJobStateReader = void (*)(print::PMPDEContext panelContext,
                                           PaperOutputJobState* state);
void SetPaperOutputJobStateReader(PaperOutputJobStateReader reader);
// And how to run its fax setup (on its fax options and recipients, made empty first
// when absent); null forgets it.
using PaperOutputFaxSetupRunner = void (*)(print::PMPDEContext panelContext);
void SetPaperOutputFaxSetupRunner(PaperOutputFaxSetupRunner runner);

// The seven working operations (slots 3 to 9 of the extension interface). Each calls its
// hook first. Context errors: kPMInvalidPDEContext, and print::kPMInvalidPrintSession in
// Sync. A panel's Prologue hands out its title as a new reference (the shell keeps it) and
// its kind borrowed (the shell copies it).
[[nodiscard]] OSStatus PDEShellPrologue(print::PMPDEContext* context, OSType* creator,
                                        const cf::String** kind, const cf::String** title,
                                        std::uint32_t* maxH, std::uint32_t* maxV);
[[nodiscard]] OSStatus PDEShellInitialize(print::PMPDEContext context, print::PMPDEFlags* flags,
                                          print::PMPDERef ref, print::ControlRef parentUserPane,
                                          print::PMPrintSession session);
[[nodiscard]] OSStatus PDEShellSync(print::PMPDEContext context, print::PMPrintSession session,
                                    std::uint8_t reinitialize);
// Both outputs are set to null first; the panels may fill them.
[[nodiscard]] OSStatus PDEShellGetSummaryText(print::PMPDEContext context, const cf::Array** titles,
                                              const cf::Array** values);
[[nodiscard]] OSStatus PDEShellOpen(print::PMPDEContext context);
[[nodiscard]] OSStatus PDEShellClose(print::PMPDEContext context);
[[nodiscard]] OSStatus PDEShellTerminate(print::PMPDEContext context, OSStatus status);
