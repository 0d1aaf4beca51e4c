#include "host/ppd_conflicts.h"

#include <strings.h>

#include "host/cups_handles.h"

namespace host {

namespace {

// Whether the option's marked choice is one the constraint names: the choice itself, or
// for a constraint without a choice any choice that does not turn the option off.
bool Matches(ppd_file_t* ppd, const char* option, const char* choice, std::string* marked) {
  if (!option || !*option) return false;
  const ppd_choice_t* m = ppdFindMarkedChoice(ppd, option);
  if (!m) return false;
  *marked = CupsText(m->choice);
  if (choice && *choice) return strcasecmp(m->choice, choice) == 0;
  return strcasecmp(m->choice, "None") != 0 && strcasecmp(m->choice, "False") != 0 &&
         strcasecmp(m->choice, "Off") != 0;
}

}  // namespace

bool FindPPDConflicts(const std::string& ppdPath, const cf::Dictionary* choices,
                      std::vector<PPDConflict>* conflicts, std::string* error) {
  conflicts->clear();
  PPDFile ppd = OpenPPD(ppdPath, error);
  if (!ppd) return false;
  ppdMarkDefaults(ppd.get());
  if (choices) {
    for (const auto& [keyword, value] : choices->entries()) {
      const auto* choice = cf::Cast<cf::String>(value.get());
      if (!choice) continue;
      const std::string text = choice->str();
      if (ppdFindChoice(ppdFindOption(ppd.get(), keyword.c_str()), text.c_str()))
        (void)ppdMarkOption(ppd.get(), keyword.c_str(), text.c_str());
    }
  }
  if (ppdConflicts(ppd.get()) == 0) return true;
  for (int i = 0; i < ppd->num_consts; ++i) {
    const ppd_const_t& c = ppd->consts[i];
    PPDConflict found{c.option1, "", c.option2, ""};
    if (!Matches(ppd.get(), c.option1, c.choice1, &found.choice1) ||
        !Matches(ppd.get(), c.option2, c.choice2, &found.choice2))
      continue;
    // PPDs state most constraints both ways round; report each pair once.
    bool seen = false;
    for (const PPDConflict& k : *conflicts)
      seen = seen ||
             (k.option1 == found.option2 && k.choice1 == found.choice2 &&
              k.option2 == found.option1 && k.choice2 == found.choice1) ||
             (k.option1 == found.option1 && k.choice1 == found.choice1 &&
              k.option2 == found.option2 && k.choice2 == found.choice2);
    if (!seen) conflicts->push_back(std::move(found));
  }
  return true;
}

}  // namespace host
