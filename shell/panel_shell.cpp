/*
 * Hosts several feature panels inside one print dialog extension. The prologue creates the context
 * and loads the panels from the bundle, initialisation gives them hidden panes in the dialog's
 * window, and the first open embeds the shell view, fills the popup and shows one panel. Later
 * calls are passed on to the panels through their copied operation tables. Panels are numbered
 * from 1, and that number ties together the popup value, the pane identifier and the shared
 * globals gCurrentPanel and lastTabIndex. The context lives from the prologue until terminate, so
 * those must be the first and last calls.
 */
#include "shell/panel_shell.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cf/diagnostics.h"
#include "platform/toolkit/layout.h"
#include "platform/toolkit/modal.h"
#include "shell/panel_shell_private.h"
#include "shell/plugin_frame.h"

// Borrowed, not owned: the prologue points it at the new context, and terminate clears it before
// deleting that context.
PDEShellContext* gContext = nullptr;
const cf::Bundle* gBundle = nullptr;
// Number of the panel to show, from 1; 0 means none chosen yet. It survives a close, so reopening
// shows the same panel again.
std::int32_t gCurrentPanel = 0;
// Number of the panel selectPanel showed last. The initial 0 matches no panel, since numbering
// starts at 1.
std::int32_t lastTabIndex = 0;

// The order here decides the panel numbers and with them the order of the popup. The null at the
// end stops the loop in PanelEntryPoints.
const char* const PanelInterfaces[] = {
    "GetPaperOutputPanelInterface",
    "GetImageOptionsPanelInterface",
    "GetBookletWatermarkPanelInterface",
    "GetAdvancedPanelInterface",
    nullptr,
};

namespace {

constexpr cf::StatusText kShellTexts[] = {
    {kPMInvalidPDEContext, "the extension has no context, or its set-up failed"},
};
// Exists for the side effect of its initialiser, which registers the texts during static
// initialisation; nothing reads the value, hence maybe_unused.
[[maybe_unused]] const bool kRegistered = cf::RegisterStatusTexts(kShellTexts);

constexpr char kShellLayout[] = "PDE_Shell";
constexpr char kShellWindow[] = "Window";
constexpr char kPreviousButtonImage[] = "ButtonGraphic_MacUp.png";
constexpr char kNextButtonImage[] = "ButtonGraphic_MacDown.png";
constexpr std::uint32_t kShellMaxH = 540;
constexpr std::uint32_t kShellMaxV = 491;

// A null context stays null through the cast, so callers test the result rather than the argument.
PDEShellContext* ShellContext(print::PMPDEContext context) {
  return static_cast<PDEShellContext*>(context);
}

// The string is made on first use and kept for the life of the process, so callers borrow it and
// must not release it.
const cf::String* ShellKind() {
  static const cf::Ref<cf::String> kind = cf::String::Create(kOmbrelFeaturesKind);
  return kind.get();
}

// The entry points to load: PanelInterfaces, then the bundle's further panels that
// OMBREL_EXTRA_PANELS names (comma-separated), so a run can show a panel the list leaves
// out. Only names of the panel entry-point form are taken, each once.
std::vector<std::string> PanelEntryPoints() {
  std::vector<std::string> names;
  for (const char* const* name = PanelInterfaces; *name; ++name) names.emplace_back(*name);
  const char* extra = std::getenv("OMBREL_EXTRA_PANELS");
  std::string_view rest = extra ? extra : "";
  while (!rest.empty()) {
    const std::size_t comma = rest.find(',');
    const std::string name(rest.substr(0, comma));
    // The last name has no comma after it, so the rest becomes empty and the loop ends.
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    // "Get" and "PanelInterface" are 3 + 14 = 17 characters, so more than 17 demands something
    // between them: "GetPanelInterface" is refused, "GetXPanelInterface" taken. Empty pieces from
    // doubled commas fail here too.
    const bool panelForm =
        name.size() > 17 && name.rfind("Get", 0) == 0 && name.ends_with("PanelInterface");
    if (panelForm && std::find(names.begin(), names.end(), name) == names.end())
      names.push_back(name);
  }
  return names;
}

// Asks each entry point for its operation table, then runs that panel's Prologue. A panel failing
// either step is skipped without taking a number, so the numbers stay dense: if the third of four
// fails, the fourth becomes number 3.
void LoadPanels(PDEShellContext* shell) {
  if (!shell->bundle) return;
  const std::vector<std::string> entryPoints = PanelEntryPoints();
  for (const std::string& entryName : entryPoints) {
    auto entry =
        reinterpret_cast<PanelEntryPoint>(shell->bundle->functionPointerForName(entryName.c_str()));
    if (!entry) continue;
    PanelInterface** holder = nullptr;
    (void)entry(&holder);
    // The holder decides, not the returned status: MakePanelInterface answers noErr even when
    // memory ran out and leaves the holder null.
    if (!holder || !*holder || !(*holder)->Prologue) {
      FreePanelInterface(holder);
      continue;
    }
    PanelEntry panel;
    // The table is copied by value, so the heap table and its holder can be freed at once.
    panel.table = **holder;
    FreePanelInterface(holder);
    OSType creator = 0;
    const cf::String* kind = nullptr;
    const cf::String* title = nullptr;
    std::uint32_t maxH = 0, maxV = 0;
    if (panel.table.Prologue(&panel.context, &creator, &kind, &title, &maxH, &maxV) != noErr) {
      // A Prologue may have handed out a retained title before failing, and that reference would
      // leak. The kind is borrowed and needs no release.
      cf::Release(title);
      continue;
    }
    // Takes over the reference the Prologue retained for us, without retaining again.
    panel.title = cf::Ref<const cf::String>::Adopt(title);
    // The kind was only lent by the panel, so the entry keeps a copy of its own.
    if (kind) panel.kind = cf::String::Create(kind->view());
    panel.entryPoint = entryName;
    try {
      // Reserving room up front spares the first ten panels a reallocation.
      if (shell->panels.empty()) shell->panels.reserve(10);
      // Must be computed before the push: with two panels stored, the new one is number 3, its
      // index plus one.
      panel.number = static_cast<std::int32_t>(shell->panels.size()) + 1;
      shell->panels.push_back(std::move(panel));
    } catch (const std::bad_alloc&) {
      // Out of memory: the panels loaded so far are all there will be.
      if (panel.table.Terminate) (void)panel.table.Terminate(panel.context, noErr);
      break;
    }
    shell->panelCount = static_cast<std::int16_t>(shell->panels.size());
  }
}

// The panel that was shown last is synchronised after all others, so what it writes wins.
void SyncPanels(PDEShellContext* shell, print::PMPrintSession session, std::uint8_t reinitialize) {
  // With four panels and lastTabIndex 2 the order is 1, 3, 4, 2. When lastTabIndex matches no
  // initialised panel, they simply run in order.
  PanelEntry* last = nullptr;
  for (PanelEntry& panel : shell->panels) {
    if (!panel.initialized || !panel.table.Sync) continue;
    if (panel.number == lastTabIndex) {
      last = &panel;
      continue;
    }
    (void)panel.table.Sync(panel.context, session, reinitialize);
  }
  if (last) (void)last->table.Sync(last->context, session, reinitialize);
}

// A zero reference means nothing is installed, and it is zeroed again after removal, so close and
// terminate can both remove the window handler. A given result is overwritten by the status of the
// removal, even by noErr.
void RemoveHandler(toolkit::EventHandlerRef* ref, OSStatus* result) {
  if (!*ref) return;
  const OSStatus err = toolkit::RemoveEventHandler(*ref);
  if (result) *result = err;
  *ref = 0;
}

// Accepts a null window and answers null, so callers need to check only the view.
toolkit::View* FindShellView(toolkit::Window* window, std::int32_t id) {
  toolkit::View* view = nullptr;
  if (!window || toolkit::FindViewByID(window, {kShellSignature, id}, &view) != noErr)
    return nullptr;
  return view;
}

// Halves toward zero, as the platform's integer rectangles divide.
double HalfDifference(double outer, double inner) {
  // The fraction is dropped before halving, and the integer division also truncates: 5.8 gives 2,
  // and -5 gives -2 where rounding down would give -3.
  return static_cast<double>(static_cast<long>(outer - inner) / 2);
}

// Loads the shell view from its layout, centres it in the parent pane and embeds it.
void LoadShellView(PDEShellContext* shell) {
  toolkit::LayoutRef layout;
  toolkit::Window* templateWindow = nullptr;
  if (toolkit::CreateLayoutReferenceWithBundle(shell->bundle, kShellLayout, &layout) != noErr ||
      toolkit::CreateWindowFromLayout(*layout, kShellWindow, &templateWindow) != noErr)
    return;
  toolkit::View* view = FindShellView(templateWindow, kShellViewID);
  if (view && shell->parentPane) {
    const toolkit::Rect pane = shell->parentPane->bounds();
    const toolkit::Rect own = view->bounds();
    double dx = HalfDifference(pane.width, own.width);
    // A view wider than the pane is aligned with its left edge instead of overhanging on both
    // sides: 500 - 540 halves to -20 and becomes 0. The vertical offset is not clamped and may be
    // negative.
    if (dx < 0) dx = 0;
    const double dy = HalfDifference(pane.height, own.height);
    // Both bounds are in window coordinates, so the wanted origin minus the present one is the
    // distance to move. For a pane at x 20, dx 10 and a view at x 5, that is 25.
    view->moveBy(pane.x + dx - own.x, pane.y + dy - own.y);
    // Embedding passes ownership of the view from the template window to the parent pane, so it
    // must happen before the template is disposed of.
    if (toolkit::EmbedView(view, shell->parentPane) == noErr) view->show();
  }
  toolkit::DisposeWindow(templateWindow);
}

// Needs shell->shellView to be set, which BuildChooser ensures before calling. A button without a
// picture is hidden rather than shown blank.
void GiveButtonImage(PDEShellContext* shell, std::int32_t id, const char* name) {
  toolkit::View* button = FindShellView(shell->shellView->window(), id);
  if (!button) return;
  std::shared_ptr<const graphics::Image> image =
      shell->imageManager ? ImageImportManager::imageForFilename(name) : nullptr;
  if (!image) {
    button->hide();
    return;
  }
  button->setImage(name, std::move(image));
}

// The first Open builds the chooser: the popup of panel titles, the arrow buttons, and
// every panel's pane centred in the panel area.
void BuildChooser(PDEShellContext* shell, toolkit::Window* window) {
  // Searches the dialog's own window, so the shell view must have been embedded there already. If
  // it is missing, no pane is embedded and no panel is opened.
  shell->shellView = FindShellView(window, kShellViewID);
  if (!shell->shellView) return;
  shell->panelPopup = FindShellView(window, kPanelPopupID);
  if (shell->panelPopup) {
    if (!shell->panelPopup->menu()) shell->panelPopup->setMenu(std::make_unique<toolkit::Menu>());
    toolkit::Menu* menu = shell->panelPopup->menu();
    menu->removeAllItems();
    // Untitled panels are appended with an empty title too, so the popup's items stay in step with
    // the panel numbers.
    for (const PanelEntry& panel : shell->panels)
      menu->appendItem(panel.title ? panel.title->view() : std::string_view());
    // The maximum has to follow the item count before PDEShellOpen sets the popup's value, because
    // setValue clamps into the range.
    shell->panelPopup->menuChanged();
    shell->panelPopup->setMaximum(menu->count());
  }
  (void)toolkit::InstallEventHandler(shell->shellView, pdeShellEventHandler,
                                     {{toolkit::kEventClassControl, toolkit::kEventControlHit},
                                      {toolkit::kEventClassMenu, toolkit::kEventMenuEnableItems}},
                                     shell, &shell->shellViewHandler);
  GiveButtonImage(shell, kPreviousButtonID, kPreviousButtonImage);
  GiveButtonImage(shell, kNextButtonID, kNextButtonImage);
  shell->coverView = FindShellView(window, kCoverViewID);
  shell->panelArea = FindShellView(window, kPanelAreaID);
  for (PanelEntry& panel : shell->panels) {
    if (!panel.initialized) continue;
    if (panel.pane && shell->panelArea) {
      const toolkit::Rect area = shell->panelArea->bounds();
      const toolkit::Rect own = panel.pane->bounds();
      // A pane larger than the area overhangs it about equally on both sides, as these offsets are
      // not clamped. Embedding keeps the bounds, so this move alone fixes the position.
      panel.pane->moveBy(area.x + HalfDifference(area.width, own.width) - own.x,
                         area.y + HalfDifference(area.height, own.height) - own.y);
      (void)toolkit::EmbedView(panel.pane, shell->panelArea);
    }
    // Called after embedding, so the panel opens with its pane already in its final place.
    if (panel.table.Open) (void)panel.table.Open(panel.context);
  }
  if (gCurrentPanel == 0) gCurrentPanel = 1;
}

}  // namespace

const print::PlugInIntfVTable* ExtensionOperations() {
  // Filled by position, so the order must match the members of PlugInIntfVTable.
  static const print::PlugInIntfVTable operations{nullptr,
                                                  nullptr,
                                                  nullptr,
                                                  PDEShellPrologue,
                                                  PDEShellInitialize,
                                                  PDEShellSync,
                                                  PDEShellGetSummaryText,
                                                  PDEShellOpen,
                                                  PDEShellClose,
                                                  PDEShellTerminate};
  return &operations;
}

// Without a bundle the key itself serves as the title.
cf::Ref<const cf::String> CopyPanelTitle(const cf::Bundle* bundle, const char* key) {
  return bundle ? cf::Ref<const cf::String>(bundle->copyLocalizedString(key, "", "Localizable"))
                : cf::Ref<const cf::String>(cf::String::Create(key));
}

// Ownership differs between the two strings: the title is retained for the caller, who must
// release it, while the kind is lent from a static. LoadPanels relies on this when it adopts the
// one and copies the other. Null out arguments are skipped.
void AnswerPanelPrologue(OSType panelCreator, const cf::String* title, OSType* creator,
                         const cf::String** kind, const cf::String** titleOut, std::uint32_t* maxH,
                         std::uint32_t* maxV) {
  static const cf::Ref<cf::String> panelKind = cf::String::Create(kOmbrelFeaturesKind);
  if (creator) *creator = panelCreator;
  if (kind) *kind = panelKind.get();
  if (titleOut) *titleOut = static_cast<const cf::String*>(cf::Retain(title));
  if (maxH) *maxH = 0;
  if (maxV) *maxV = 0;
}

// Hands out a heap table inside a heap holder, to be freed with FreePanelInterface. When either
// allocation fails the other is deleted and *holder stays null, although the status is still
// noErr.
OSStatus MakePanelInterface(const PanelInterface& operations, PanelInterface*** holder) {
  if (!holder) return paramErr;
  *holder = nullptr;
  auto* table = new (std::nothrow) PanelInterface{};
  auto* box = new (std::nothrow) PanelInterface*(table);
  if (!table || !box) {
    delete table;
    delete box;
    return noErr;
  }
  table->Prologue = operations.Prologue;
  table->Initialize = operations.Initialize;
  table->Sync = operations.Sync;
  table->GetSummaryText = operations.GetSummaryText;
  table->Open = operations.Open;
  table->Close = operations.Close;
  table->Terminate = operations.Terminate;
  *holder = box;
  return noErr;
}

// The table goes before the holder, which contains the only pointer to it here. A holder with a
// null table is fine, since deleting null does nothing.
void FreePanelInterface(PanelInterface** holder) {
  if (!holder) return;
  delete *holder;
  delete holder;
}

OSStatus PDEShellPrologue(print::PMPDEContext* context, OSType* creator, const cf::String** kind,
                          const cf::String** title, std::uint32_t* maxH, std::uint32_t* maxV) {
  // Runs first so that the shell's own answers below replace whatever it put in the out arguments;
  // its status is what a successful call returns.
  OSStatus result = OmbrelPDEProlog(context, creator, kind, title, maxH, maxV);
  if (!context) return kPMInvalidPDEContext;
  auto* shell = new (std::nothrow) PDEShellContext{};
  if (!shell) return kPMInvalidPDEContext;
  shell->bundle = cf::Bundle::GetWithIdentifier(kOmbrelFeaturesBundleID);
  gCurrentPanel = 0;
  *context = shell;
  gContext = shell;
  gBundle = shell->bundle;
  if (maxH) *maxH = kShellMaxH;
  if (maxV) *maxV = kShellMaxV;
  if (shell->bundle) {
    shell->title = shell->bundle->copyLocalizedString("PDE Shell", "", "Localizable");
    // The caller gets a reference of its own, and the shell keeps one until terminate.
    if (shell->title && title)
      *title = static_cast<const cf::String*>(cf::Retain(shell->title.get()));
  }
  if (kind) *kind = ShellKind();
  if (creator) *creator = FourCC("pde ");
  // Comes after the bundle is stored, since the entry points are looked up there.
  LoadPanels(shell);
  return result;
}

OSStatus PDEShellInitialize(print::PMPDEContext context, print::PMPDEFlags* flags,
                            print::PMPDERef ref, print::ControlRef parentUserPane,
                            print::PMPrintSession session) {
  OSStatus result = OmbrelPDEInitialize(context, flags, ref, parentUserPane, session);
  PDEShellContext* shell = ShellContext(context);
  if (!shell || !session) return kPMInvalidPDEContext;
  // A repeated call must not install the handlers or create the panes a second time.
  if (shell->initialized) return result;

  if (!CheckPrinterAndLoadOptions()) {
    cf::Diagnose("Initialize()::GetTicketFromSession() failed.\n");
    return kPMInvalidPDEContext;
  }
  shell->parentPane = parentUserPane;
  shell->session = session;
  toolkit::Window* window = parentUserPane ? parentUserPane->window() : nullptr;
  if (window) {
    // The buttons belong to the dialog. They are remembered because clicks on them are handled
    // here as well as by the dialog's own handlers.
    shell->defaultButton = window->defaultButton();
    shell->cancelButton = window->cancelButton();
  }
  (void)toolkit::RegisterHelpBook(shell->bundle);
  const std::vector<toolkit::EventTypeSpec> hits{
      {toolkit::kEventClassControl, toolkit::kEventControlHit}};
  if (shell->defaultButton)
    (void)toolkit::InstallEventHandler(shell->defaultButton, pdeShellEventHandler, hits, shell,
                                       &shell->defaultButtonHandler);
  if (shell->cancelButton)
    (void)toolkit::InstallEventHandler(shell->cancelButton, pdeShellEventHandler, hits, shell,
                                       &shell->cancelButtonHandler);

  toolkit::LayoutRef layout;
  // On this and the next failure, initialized stays false, so open and sync leave the panels
  // alone. The button handlers already installed remain until terminate removes them.
  if (toolkit::CreateLayoutReferenceWithBundle(shell->bundle, kShellLayout, &layout) != noErr) {
    cf::Diagnose("Initialize()::CreateNibReferenceWithCFBundle() failed.\n");
    return kPMInvalidPDEContext;
  }
  toolkit::Window* templateWindow = nullptr;
  if (toolkit::CreateWindowFromLayout(*layout, kShellWindow, &templateWindow) != noErr) {
    cf::Diagnose("Initialize()::CreateWindowFromNib() failed.\n");
    return kPMInvalidPDEContext;
  }

  // This template window is loaded only to learn where the panel area lies; PDEShellOpen loads
  // another for the view that is shown.
  toolkit::Rect paneBounds;
  if (toolkit::View* area = FindShellView(templateWindow, kPanelAreaID))
    paneBounds = area->bounds();
  // Must be set before the PDEShellSync call below, which returns early without it and would leave
  // the panels unsynchronised.
  shell->initialized = true;
  for (PanelEntry& panel : shell->panels) {
    toolkit::View* pane = nullptr;
    // A panel that gets no pane stays uninitialised, and sync, open and close then pass it over.
    if (!window || toolkit::CreateUserPaneControl(window, paneBounds, &pane) != noErr) continue;
    pane->setControlID({kPanePaneSignature, panel.number});
    // Stays hidden until selectPanel shows the chosen pane.
    pane->hide();
    panel.pane = pane;
    panel.initialized = true;
    if (panel.table.Initialize)
      (void)panel.table.Initialize(panel.context, flags, ref, pane, session);
  }
  // The 1 has the panels take their state from the ticket; nothing of the client information is
  // written on this pass.
  result = PDEShellSync(context, session, 1);
  toolkit::DisposeWindow(templateWindow);
  return result;
}

OSStatus PDEShellOpen(print::PMPDEContext context) {
  OSStatus result = OmbrelPDEOpen(context);
  PDEShellContext* shell = ShellContext(context);
  if (!shell) return kPMInvalidPDEContext;
  // After a failed Initialize there are no panes to show.
  if (!shell->initialized) return result;
  toolkit::Window* window = shell->parentPane ? shell->parentPane->window() : nullptr;
  // Close removes this handler, so each open installs it anew; the check prevents a second one
  // when no close came between.
  if (window && !shell->windowHandler)
    (void)toolkit::InstallEventHandler(
        window, pdeShellEventHandler,
        {{toolkit::kEventClassCommand, toolkit::kEventCommandProcess}}, shell,
        &shell->windowHandler);
  if (shell->opened) {
    for (PanelEntry& panel : shell->panels)
      if (panel.initialized && panel.table.Open) (void)panel.table.Open(panel.context);
  } else {
    shell->opened = true;
    // The image manager must exist before BuildChooser runs, or both arrow buttons would be
    // hidden.
    if (!shell->imageManager && shell->bundle)
      shell->imageManager = std::make_unique<ImageImportManager>(shell->bundle->resourcesPath());
    if (!shell->layoutLoaded) {
      LoadShellView(shell);
      shell->layoutLoaded = true;
    }
    BuildChooser(shell, window);
  }
  // Covers the case where BuildChooser returned early and chose no panel.
  if (gCurrentPanel == 0 && shell->panelCount > 0) gCurrentPanel = 1;
  selectPanel(gCurrentPanel, shell);
  if (shell->panelPopup) shell->panelPopup->setValue(gCurrentPanel);
  return result;
}

OSStatus PDEShellClose(print::PMPDEContext context) {
  OSStatus result = OmbrelPDEClose(context);
  PDEShellContext* shell = ShellContext(context);
  if (!shell) return kPMInvalidPDEContext;
  for (PanelEntry& panel : shell->panels)
    if (panel.initialized && panel.table.Close) (void)panel.table.Close(panel.context);
  // Only the window handler goes here. The views and the other handlers stay for the next open and
  // are dealt with at terminate.
  RemoveHandler(&shell->windowHandler, nullptr);
  return result;
}

OSStatus PDEShellSync(print::PMPDEContext context, print::PMPrintSession session,
                      std::uint8_t reinitialize) {
  OSStatus result = OmbrelPDESync(context, session, reinitialize);
  PDEShellContext* shell = ShellContext(context);
  if (!shell || !session) return print::kPMInvalidPrintSession;
  if (!shell->initialized) return result;
  SyncPanels(shell, session, reinitialize);
  // Only a writing sync (0) adds these entries, and it does so after the panels have written
  // theirs.
  if (reinitialize == 0) WriteClientInformation(session, &shell->facts);
  return result;
}

OSStatus PDEShellGetSummaryText(print::PMPDEContext context, const cf::Array** titles,
                                const cf::Array** values) {
  OSStatus result = OmbrelPDEGetSummaryText(context, titles, values);
  // Cleared before the loop because the panels all receive the same two pointers, and the first
  // must not find leftovers.
  if (titles) *titles = nullptr;
  if (values) *values = nullptr;
  PDEShellContext* shell = ShellContext(context);
  if (!shell) return kPMInvalidPDEContext;
  for (PanelEntry& panel : shell->panels)
    if (panel.table.GetSummaryText) (void)panel.table.GetSummaryText(panel.context, titles, values);
  return result;
}

OSStatus PDEShellTerminate(print::PMPDEContext context, OSStatus status) {
  OSStatus result = OmbrelPDETerminate(context, status);
  PDEShellContext* shell = ShellContext(context);
  if (!shell) return kPMInvalidPDEContext;
  shell->title.reset();
  // Panels without a pane are terminated too, since their Prologue already gave them a context.
  for (PanelEntry& panel : shell->panels) {
    if (panel.table.Terminate) (void)panel.table.Terminate(panel.context, status);
    panel.title.reset();
    panel.kind.reset();
  }
  shell->imageManager.reset();
  // Handlers left behind would call into a freed context.
  RemoveHandler(&shell->shellViewHandler, nullptr);
  RemoveHandler(&shell->windowHandler, nullptr);
  RemoveHandler(&shell->defaultButtonHandler, &result);
  RemoveHandler(&shell->cancelButtonHandler, &result);
  // A later prologue may have put another context here, which must be left in place.
  if (gContext == shell) gContext = nullptr;
  // Frees the panel records but not the panes, which belong to the views that contain them.
  delete shell;
  ReleasePrinter();
  return result;
}

// The panel being left first writes its settings (0), then the others read the ticket (1), so they
// see its changes. Going from 1 to 3 of four panels syncs 1 with 0, then 2, 3 and 4 with 1. On the
// first selection lastTabIndex is 0, so all initialised panels only read.
void selectPanel(std::int32_t number, PDEShellContext* shell) {
  if (!shell) return;
  for (PanelEntry& panel : shell->panels)
    if (panel.initialized && panel.number == lastTabIndex && panel.table.Sync)
      (void)panel.table.Sync(panel.context, shell->session, 0);
  if (shell->coverView) shell->coverView->hide();
  for (PanelEntry& panel : shell->panels)
    if (panel.initialized && panel.number != lastTabIndex && panel.table.Sync)
      (void)panel.table.Sync(panel.context, shell->session, 1);
  for (PanelEntry& panel : shell->panels) {
    // Changes only when a panel has this number, so an unknown number leaves the current panel as
    // it was.
    if (panel.number == number) gCurrentPanel = number;
    if (!panel.pane) continue;
    if (panel.number == number) {
      panel.pane->activate();
      panel.pane->show();
      panel.pane->enable();
    } else {
      panel.pane->disable();
      panel.pane->hide();
      panel.pane->deactivate();
    }
  }
  // Set last, because both sync passes above compare against the panel being left.
  lastTabIndex = number;
  if (shell->coverView) shell->coverView->show();
}

void SelectNextPanel(PDEShellContext* shell) {
  // Without panels the wrap below would select number 1, which does not exist.
  if (!shell || shell->panelCount < 1) return;
  std::int32_t number = lastTabIndex + 1;
  // Wraps past the end: with four panels, 4 + 1 = 5 becomes 1.
  if (number > shell->panelCount) number = 1;
  selectPanel(number, shell);
  // Keeps the popup showing the panel reached by the arrow.
  if (shell->panelPopup) shell->panelPopup->setValue(number);
}

void SelectPreviousPanel(PDEShellContext* shell) {
  if (!shell || shell->panelCount < 1) return;
  std::int32_t number = lastTabIndex - 1;
  // Wraps before the start: with four panels, 1 - 1 = 0 becomes 4. A lastTabIndex still at 0 also
  // leads to the last panel.
  if (number < 1) number = shell->panelCount;
  selectPanel(number, shell);
  if (shell->panelPopup) shell->panelPopup->setValue(number);
}
