/*
 * Keeps print settings as keyed property-list values, each with the client that set it and a lock,
 * and converts them to and from property lists and files. Plain values live in items_ and nested
 * tickets in tickets_; a key is in at most one of the two, since storing in one clears it from the
 * other. The typed setters pass through setValue to store, which checks the lock, and the getters
 * lend out what the ticket holds. Writing gathers clients and locks in two side tables under
 * reserved keys, from which FromPlist restores them entry by entry.
 */
#include "platform/print/ticket.h"

#include "platform/cf/plist.h"

namespace print {
namespace {

constexpr cf::StatusText kPrintTexts[] = {
    {kPMInvalidPrintSession, "no print session"},
    {kPMInvalidTicket, "not a valid ticket"},
    {kPMInvalidKey, "not a valid ticket key"},
    {kPMInvalidValue, "not a valid ticket value"},
    {kPMKeyNotFound, "the ticket has no such entry"},
    {kPMItemIsLocked, "the ticket entry is locked"},
};
// Registers the texts as a side effect of static initialisation; nothing reads the variable
// itself.
[[maybe_unused]] const bool kRegistered = cf::RegisterStatusTexts(kPrintTexts);

// Keys with this prefix belong to the ticket's own bookkeeping. Both setValue and setTicket refuse
// them, so a caller's entry cannot collide with the tables that createPropertyList adds.
constexpr std::string_view kReservedPrefix = "com.apple.print.ticket.";
constexpr char kTypeKey[] = "com.apple.print.ticket.type";
constexpr char kClientsKey[] = "com.apple.print.ticket.clients";
constexpr char kLockedKey[] = "com.apple.print.ticket.locked";
constexpr char kPPDDictKey[] = "com.apple.print.ticket.PPDDict";
// Bounds the recursion of FromPlist. The outermost ticket has depth 0 and depth 8 is still
// accepted, so eight levels may be nested inside it.
constexpr int kMaxTicketDepth = 8;

bool IsReserved(std::string_view key) {
  // A key shorter than the prefix is compared whole and does not match, as substr stops at its
  // end.
  return key.substr(0, kReservedPrefix.size()) == kReservedPrefix;
}

std::unique_ptr<Ticket> FromPlist(const cf::Dictionary* plist, int depth, std::string* error);

}  // namespace

// Tells a missing entry (kPMKeyNotFound) from one of another type (kPMInvalidValue). On failure
// *value is left as it was, and a null value pointer merely tests for presence and type.
template <class T>
OSStatus Ticket::getTyped(std::string_view key, const T** value) const {
  const cf::Object* object = nullptr;
  if (OSStatus err = getValue(key, &object)) return err;
  const T* typed = cf::Cast<T>(object);
  if (!typed) return kPMInvalidValue;
  if (value) *value = typed;
  return noErr;
}

// Looks in items_ alone, so the key of a nested ticket counts as not found. The pointer is
// borrowed: replacing or releasing the entry can end the object's life.
OSStatus Ticket::getValue(std::string_view key, const cf::Object** value) const {
  auto it = items_.find(key);
  if (it == items_.end()) return kPMKeyNotFound;
  if (value) *value = it->second.value.get();
  return noErr;
}

OSStatus Ticket::getString(std::string_view key, const cf::String** value) const {
  return getTyped(key, value);
}
OSStatus Ticket::getNumber(std::string_view key, const cf::Number** value) const {
  return getTyped(key, value);
}
OSStatus Ticket::getArray(std::string_view key, const cf::Array** value) const {
  return getTyped(key, value);
}
OSStatus Ticket::getDictionary(std::string_view key, const cf::Dictionary** value) const {
  return getTyped(key, value);
}

OSStatus Ticket::getSInt32(std::string_view key, std::int32_t* value) const {
  const cf::Number* number = nullptr;
  if (OSStatus err = getNumber(key, &number)) return err;
  // A number that int32Value cannot deliver gets the same status as an entry that is no number.
  auto v = number->int32Value();
  if (!v) return kPMInvalidValue;
  if (value) *value = *v;
  return noErr;
}

OSStatus Ticket::getDouble(std::string_view key, double* value) const {
  const cf::Number* number = nullptr;
  if (OSStatus err = getNumber(key, &number)) return err;
  auto v = number->doubleValue();
  if (!v) return kPMInvalidValue;
  if (value) *value = *v;
  return noErr;
}

OSStatus Ticket::getBoolean(std::string_view key, bool* value) const {
  const cf::Boolean* b = nullptr;
  if (OSStatus err = getTyped(key, &b)) return err;
  if (value) *value = b->value();
  return noErr;
}

OSStatus Ticket::getRect(std::string_view key, PMRect* rect) const {
  const cf::Array* array = nullptr;
  if (OSStatus err = getArray(key, &array)) return err;
  if (array->count() != 4) return kPMInvalidValue;
  // All four numbers are collected first, so *rect is written whole or not at all. Their order is
  // top, left, bottom, right, as setRect stores them.
  double v[4];
  for (int i = 0; i < 4; ++i) {
    auto n = array->at<cf::Number>(i);
    auto d = n ? n->doubleValue() : std::nullopt;
    if (!d) return kPMInvalidValue;
    v[i] = *d;
  }
  if (rect) *rect = PMRect{v[0], v[1], v[2], v[3]};
  return noErr;
}

// Common end of setValue and setPPDDict. A locked entry refuses a new value even from the client
// that set it, and the refusal leaves the ticket unchanged.
OSStatus Ticket::store(std::string_view client, std::string_view key, cf::Ref<cf::Object> value,
                       bool locked) {
  if (!value || key.empty()) return paramErr;
  auto it = items_.find(key);
  if (it != items_.end()) {
    if (it->second.locked) return kPMItemIsLocked;
    it->second = Item{std::move(value), std::string(client), locked};
  } else {
    items_.emplace(std::string(key), Item{std::move(value), std::string(client), locked});
  }
  // A plain value displaces a nested ticket of the same key, and pointers that getTicket gave out
  // for that one dangle.
  tickets_.erase(std::string(key));
  return noErr;
}

OSStatus Ticket::setValue(std::string_view client, std::string_view key, const cf::Object* value,
                          bool locked) {
  // Reserved keys are refused here, which is why setPPDDict goes to store directly.
  if (!value || IsReserved(key)) return paramErr;
  // The deep copy keeps later changes to the caller's object out of the ticket.
  return store(client, key, cf::DeepCopy(value), locked);
}

OSStatus Ticket::setString(std::string_view client, std::string_view key, std::string_view utf8,
                           bool locked) {
  auto s = cf::String::Create(utf8);
  // When no string could be made, s is null and setValue answers paramErr.
  return setValue(client, key, s.get(), locked);
}

OSStatus Ticket::setSInt32(std::string_view client, std::string_view key, std::int32_t value,
                           bool locked) {
  auto n = cf::Number::CreateInteger(value, cf::kCFNumberSInt32Type);
  return setValue(client, key, n.get(), locked);
}

OSStatus Ticket::setBoolean(std::string_view client, std::string_view key, bool value,
                            bool locked) {
  return setValue(client, key, cf::Boolean::Get(value), locked);
}

OSStatus Ticket::setRect(std::string_view client, std::string_view key, const PMRect& rect,
                         bool locked) {
  // The four references are held in locals so that the numbers outlive the building of the array.
  // A Letter rectangle becomes the array 0, 0, 792, 612.
  auto top = cf::Number::CreateReal(rect.top), left = cf::Number::CreateReal(rect.left),
       bottom = cf::Number::CreateReal(rect.bottom), right = cf::Number::CreateReal(rect.right);
  auto array = cf::Array::Create({top.get(), left.get(), bottom.get(), right.get()});
  return setValue(client, key, array.get(), locked);
}

// Removes plain values only; the key of a nested ticket gives kPMKeyNotFound.
OSStatus Ticket::releaseItem(std::string_view key) {
  auto it = items_.find(key);
  if (it == items_.end()) return kPMKeyNotFound;
  if (it->second.locked) return kPMItemIsLocked;
  items_.erase(it);
  return noErr;
}

bool Ticket::containsItem(std::string_view key) const {
  return items_.find(key) != items_.end();
}

std::string Ticket::clientOf(std::string_view key) const {
  auto it = items_.find(key);
  return it == items_.end() ? std::string() : it->second.client;
}

// A missing entry and a nested ticket both count as unlocked.
bool Ticket::isLocked(std::string_view key) const {
  auto it = items_.find(key);
  return it != items_.end() && it->second.locked;
}

OSStatus Ticket::getPPDDict(const cf::Dictionary** dict) const {
  return getDictionary(kPPDDictKey, dict);
}

OSStatus Ticket::setPPDDict(std::string_view client, const cf::Dictionary* dict, bool locked) {
  if (!dict) return paramErr;
  // Both sides of every entry are strings: the driver turns them into PPD code.
  for (const auto& [keyword, choice] : dict->entries())
    if (keyword.empty() || !cf::Cast<cf::String>(choice.get())) return kPMInvalidValue;
  // Reached only when every entry has passed, so a bad dictionary leaves the previous one in
  // place.
  return store(client, kPPDDictKey, cf::DeepCopy(dict), locked);
}

// Changes one choice inside the stored PPD dictionary. That dictionary must exist already, if only
// empty, or the answer is kPMKeyNotFound. The lock covers the dictionary as a whole, not single
// keywords.
OSStatus Ticket::setPPDChoice(std::string_view client, std::string_view keyword,
                              std::string_view choice) {
  if (keyword.empty()) return paramErr;
  auto it = items_.find(kPPDDictKey);
  if (it == items_.end()) return kPMKeyNotFound;
  Item& item = it->second;
  if (item.locked) return kPMItemIsLocked;
  auto text = cf::String::Create(choice);
  if (!text) return kPMInvalidValue;
  // The first change makes the ticket's own mutable copy; one that someone else holds
  // on to is copied too, so what they read does not change under them.
  cf::MutableDictionary* dict = cf::CastMutable<cf::MutableDictionary>(item.value.get());
  // Only retained references count here. A reader that retained the dictionary makes the count 2
  // and keeps the old choices, while a pointer merely borrowed through getPPDDict sees the change,
  // or dangles if the dictionary is replaced by its copy.
  if (!dict || item.value->retainCount() > 1) {
    const auto* current = cf::Cast<cf::Dictionary>(item.value.get());
    if (!current) return kPMInvalidValue;
    cf::Ref<cf::MutableDictionary> copy = current->mutableCopy();
    // Taken before the move, which empties copy; the object itself lives on in item.value.
    dict = copy.get();
    item.value = std::move(copy);
  }
  if (!dict->set(keyword, text.get())) return kPMInvalidValue;
  // The whole dictionary is now credited to the last client that changed a choice, and only once
  // the change has succeeded.
  item.client = std::string(client);
  return noErr;
}

OSStatus Ticket::getTicket(std::string_view key, Ticket** ticket) const {
  auto it = tickets_.find(key);
  if (it == tickets_.end()) return kPMKeyNotFound;
  if (ticket) *ticket = it->second.get();
  return noErr;
}

OSStatus Ticket::setTicket(std::string_view key, std::unique_ptr<Ticket> ticket) {
  // A ticket stored in itself would be its own owner and never be freed.
  if (!ticket || key.empty() || IsReserved(key) || ticket.get() == this) return paramErr;
  auto item = items_.find(key);
  if (item != items_.end()) {
    // Only plain values can be locked, so a nested ticket already under the key is replaced
    // without a check.
    if (item->second.locked) return kPMItemIsLocked;
    items_.erase(item);
  }
  tickets_.insert_or_assign(std::string(key), std::move(ticket));
  return noErr;
}

// Entries go in under their own keys, nested tickets as dictionaries of the same shape. An entry K
// set by client C and locked also puts K: C in the clients table and K in the locked list. Both
// tables are written even when empty.
cf::Ref<cf::MutableDictionary> Ticket::createPropertyList() const {
  auto plist = cf::MutableDictionary::Create();
  auto type = cf::String::Create(type_);
  auto clients = cf::MutableDictionary::Create();
  auto locked = cf::MutableArray::Create();
  if (type) plist->set(kTypeKey, type.get());
  for (const auto& [key, item] : items_) {
    plist->set(key, item.value.get());
    if (auto client = cf::String::Create(item.client)) clients->set(key, client.get());
    if (item.locked)
      if (auto k = cf::String::Create(key)) locked->append(k.get());
  }
  for (const auto& [key, ticket] : tickets_) plist->set(key, ticket->createPropertyList().get());
  plist->set(kClientsKey, clients.get());
  plist->set(kLockedKey, locked.get());
  return plist;
}

namespace {

// Rebuilds a ticket from the shape createPropertyList writes, calling itself for nested ones. The
// first bad entry rejects the whole ticket, and what was built so far is discarded.
std::unique_ptr<Ticket> FromPlist(const cf::Dictionary* plist, int depth, std::string* error) {
  auto fail = [&](std::string why) -> std::unique_ptr<Ticket> {
    if (error) *error = std::move(why);
    return nullptr;
  };
  if (!plist) return fail("a ticket must be a dictionary");
  if (depth > kMaxTicketDepth) return fail("tickets nested too deeply");
  auto type = plist->get<cf::String>(kTypeKey);
  if (!type || type->empty())
    return fail("the dictionary has no ticket type (" + std::string(kTypeKey) + ")");
  auto clients = plist->get<cf::Dictionary>(kClientsKey);
  auto lockedList = plist->get<cf::Array>(kLockedKey);
  // A null from get may mean a missing table or one of the wrong type; contains separates the two.
  // A missing table is accepted and leaves entries without clients or locks.
  if (plist->contains(kClientsKey) && !clients)
    return fail(std::string(kClientsKey) + " must be a dictionary");
  if (plist->contains(kLockedKey) && !lockedList)
    return fail(std::string(kLockedKey) + " must be an array");
  auto ticket = std::make_unique<Ticket>(type->str());
  auto isLocked = [&](const std::string& key) {
    if (!lockedList) return false;
    // Members of the list that are not strings are passed over.
    for (const auto& k : *lockedList)
      if (auto s = cf::Cast<cf::String>(k.get()); s && s->str() == key) return true;
    return false;
  };
  for (const auto& [key, value] : plist->entries()) {
    if (key == kTypeKey || key == kClientsKey || key == kLockedKey) continue;
    auto client = clients ? clients->get<cf::String>(key) : nullptr;
    const std::string clientID = client ? client->str() : std::string();
    auto dict = cf::Cast<cf::Dictionary>(value.get());
    // The type string is what marks a dictionary as a nested ticket; a dictionary without it is
    // stored as a plain value.
    if (dict && dict->get<cf::String>(kTypeKey)) {
      auto nested = FromPlist(dict, depth + 1, error);
      // The inner call has already filled in *error, so its message is kept.
      if (!nested) return nullptr;
      (void)ticket->setTicket(key, std::move(nested));
      continue;
    }
    OSStatus err;
    if (key == kPPDDictKey) {
      if (!dict) return fail(std::string(kPPDDictKey) + " must be a dictionary");
      // The lock is set together with the value, because a locked entry could not be stored
      // afterwards.
      err = ticket->setPPDDict(clientID, dict, isLocked(key));
      if (err) return fail(std::string(kPPDDictKey) + " must map strings to strings");
    } else if (IsReserved(key)) {
      // An unfamiliar reserved key fails the read instead of being dropped silently.
      return fail("unknown ticket key " + key);
    } else {
      err = ticket->setValue(clientID, key, value.get(), isLocked(key));
      if (err) return fail("entry " + key + " cannot be stored");
    }
  }
  return ticket;
}

}  // namespace

std::unique_ptr<Ticket> Ticket::CreateFromPropertyList(const cf::Dictionary* plist,
                                                       std::string* error) {
  return FromPlist(plist, 0, error);
}

OSStatus Ticket::writeToFile(const std::string& path, std::string* error) const {
  // Print settings may hold passcodes: only their owner reads the file.
  return cf::PropertyListWriteToFile(createPropertyList().get(), path, error, 0600);
}

// Trouble reading or parsing the file is reported with the reader's own status and message. A
// property list that makes no ticket gives kPMInvalidTicket, with the path put before the reason.
std::unique_ptr<Ticket> Ticket::CreateFromFile(const std::string& path, OSStatus* status,
                                               std::string* error) {
  OSStatus err = noErr;
  auto plist = cf::PropertyListCreateFromFile(path, &err, error);
  if (!plist) {
    if (status) *status = err;
    return nullptr;
  }
  std::string why;
  // The cast gives null when the top level is not a dictionary, and FromPlist turns that into its
  // own message.
  auto ticket = CreateFromPropertyList(cf::Cast<cf::Dictionary>(plist.get()), &why);
  if (!ticket) {
    if (error) *error = path + ": " + why;
    if (status) *status = kPMInvalidTicket;
    return nullptr;
  }
  if (status) *status = noErr;
  return ticket;
}

}  // namespace print
