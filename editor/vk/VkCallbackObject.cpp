/*
 * Keeps each registration as a shared Entry and lets either side end it. Every target counts, in
 * its _senders map, how many registrations each sender holds to it, so a target being destroyed
 * can make those senders drop them. callCallbacks walks a copy of the list, and the entry's live
 * flag plus the shared alive flag let a callback remove entries or delete the sender mid-call.
 */
#include "VkCallbackObject.h"

#include <cstring>

VkCallbackObject::~VkCallbackObject() {
  *_alive = false;
  removeAllCallbacks();
  // Senders that still call us forget us.
  while (!_senders.empty()) _senders.begin()->first->removeAllCallbacks(this);
}

void VkCallbackObject::add(const char *name, VkCallbackObject *target, std::string key, void *clientData,
                           std::function<void(VkCallbackObject *, void *, void *)> call) {
  if (!name) return;
  auto e = std::make_shared<Entry>();
  e->name = name;
  e->target = target;
  e->key = std::move(key);
  e->clientData = clientData;
  e->call = std::move(call);
  _entries.push_back(std::move(e));
  // Registrations to oneself are not counted, so the destructor never asks itself to remove them.
  if (target && target != this) ++target->_senders[this];
}

void VkCallbackObject::addCallback(const char *name, Function function, void *clientData) {
  // Plain functions have a null target and are told apart by the bytes of the function pointer.
  add(name, nullptr, keyOf(function), clientData,
      [function](VkCallbackObject *s, void *cd, void *call) { function(s, cd, call); });
}

void VkCallbackObject::dropEntry(size_t i) {
  auto e = _entries[i];
  // Marked dead so that a snapshot already taken by callCallbacks skips it.
  e->live = false;
  _entries.erase(_entries.begin() + static_cast<long>(i));
  if (e->target && e->target != this) {
    auto it = e->target->_senders.find(this);
    // The entry is erased when its count reaches 0; the target's destructor loop ends only once
    // its map is empty.
    if (it != e->target->_senders.end() && --it->second == 0) e->target->_senders.erase(it);
  }
}

void VkCallbackObject::remove(const char *name, VkCallbackObject *target, const std::string &key,
                              void *clientData) {
  for (size_t i = 0; i < _entries.size(); ++i) {
    const Entry &e = *_entries[i];
    // Name, target, key and client data must all match; only the first such entry is removed, so a
    // duplicate registration needs a second call.
    if (name && e.name == name && e.target == target && e.key == key && e.clientData == clientData) {
      dropEntry(i);
      return;
    }
  }
}

void VkCallbackObject::removeCallback(const char *name, Function function, void *clientData) {
  remove(name, nullptr, keyOf(function), clientData);
}

void VkCallbackObject::removeAllCallbacks() {
  while (!_entries.empty()) dropEntry(_entries.size() - 1);
}

void VkCallbackObject::removeAllCallbacks(VkCallbackObject *target) {
  // Walks backwards so that erasing an entry does not shift the ones still to be checked.
  for (size_t i = _entries.size(); i-- > 0;)
    if (_entries[i]->target == target) dropEntry(i);
}

int VkCallbackObject::hasCallbacks(const char *name) const {
  int n = 0;
  for (const auto &e : _entries)
    if (name && e->name == name) ++n;
  return n;
}

void VkCallbackObject::callCallbacks(const char *name, void *callData) {
  if (!name) return;
  // Entries added during this call are not in the copy and are first called on the next call.
  const std::vector<std::shared_ptr<Entry>> snapshot = _entries;
  // The local copy of the flag stays readable even if a callback deletes this object.
  const std::shared_ptr<bool> alive = _alive;
  for (const auto &e : snapshot) {
    if (!*alive) return;  // a callback deleted this sender
    if (e->live && e->name == name) e->call(this, e->clientData, callData);
  }
}
