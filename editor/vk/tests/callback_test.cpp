// Named callbacks between objects, without X.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "VkCallbackObject.h"

namespace {

// Each callback appends one entry here, in call order; every test clears it first.
std::vector<std::string> calls;

class Sender : public VkCallbackObject {
 public:
  // The callback name used for registering; hasCallbacks counts registrations under a name.
  static constexpr const char *changed = "changed";
  void fire(void *data) { callCallbacks(changed, data); }
};

class Receiver : public VkCallbackObject {
 public:
  explicit Receiver(std::string n) : name(std::move(n)) {}
  // takes the sender as its base class, as a dialog's handler takes a component
  void onChange(VkCallbackObject *sender, void *clientData, void *callData) {
    // Records receiver name, whether a sender came, the client string and the call data as a
    // number, for example "a:sender:x:2".
    calls.push_back(name + ":" + (sender ? "sender" : "null") + ":" + static_cast<const char *>(clientData) + ":" +
                    std::to_string(reinterpret_cast<intptr_t>(callData)));
  }
  // Takes the derived Sender type, checking that a registration with a typed sender still receives
  // it.
  void onChangeAsSender(Sender *sender, void *, void *) { calls.push_back(name + (sender ? ":typed" : ":null")); }
  std::string name;
};

void plain(VkCallbackObject *, void *clientData, void *) { calls.push_back(static_cast<const char *>(clientData)); }

}  // namespace

// The registration on "other" is neither counted nor called; the three on "changed" run in the
// order added, with call data 2 reaching onChange.
TEST(Callbacks, CalledInOrderWithSenderClientAndCallData) {
  calls.clear();
  Sender s;
  Receiver a("a"), b("b");
  s.addCallback(Sender::changed, &a, &Receiver::onChange, const_cast<char *>("x"));
  s.addCallback("other", &b, &Receiver::onChange, const_cast<char *>("y"));
  s.addCallback(Sender::changed, plain, const_cast<char *>("fn"));
  s.addCallback(Sender::changed, &b, &Receiver::onChangeAsSender);
  EXPECT_EQ(s.hasCallbacks("changed"), 3);
  s.fire(reinterpret_cast<void *>(2));
  EXPECT_EQ(calls, (std::vector<std::string>{"a:sender:x:2", "fn", "b:typed"}));
}

TEST(Callbacks, RemovedByRegistrationOrWhenEitherSideIsDeleted) {
  calls.clear();
  Sender s;
  Receiver a("a");
  auto *b = new Receiver("b");
  s.addCallback(Sender::changed, &a, &Receiver::onChange, const_cast<char *>("1"));
  s.addCallback(Sender::changed, b, &Receiver::onChange, const_cast<char *>("2"));
  s.addCallback(Sender::changed, plain, const_cast<char *>("fn"));
  // Removal matches on client data as well, so a's registration with "1" stays.
  s.removeCallback(Sender::changed, &a, &Receiver::onChange, const_cast<char *>("other data"));  // no match
  s.removeCallback(Sender::changed, plain, const_cast<char *>("fn"));
  delete b;  // its registration goes with it
  s.fire(nullptr);
  EXPECT_EQ(calls, (std::vector<std::string>{"a:sender:1:0"}));

  auto *s2 = new Sender;
  s2->addCallback(Sender::changed, &a, &Receiver::onChange, const_cast<char *>("3"));
  // Deleting s2 must drop its registration from a's side too, or removeAllCallbacks below would
  // reach a deleted sender.
  delete s2;  // a must not keep a dangling sender
  s.removeAllCallbacks(&a);
  calls.clear();
  s.fire(nullptr);
  EXPECT_TRUE(calls.empty());
}

// Deleting the sender during callCallbacks stops the rest of the list, so "after" is never called.
TEST(Callbacks, ACallbackMayDeleteTheSender) {
  calls.clear();
  struct Killer : VkCallbackObject {
    void kill(VkCallbackObject *sender, void *, void *) {
      calls.push_back("kill");
      delete sender;
    }
  } killer;
  auto *s = new Sender;
  Receiver after("after");
  s->addCallback(Sender::changed, &killer, &Killer::kill);
  s->addCallback(Sender::changed, &after, &Receiver::onChange, const_cast<char *>("z"));
  s->fire(nullptr);
  EXPECT_EQ(calls, (std::vector<std::string>{"kill"}));
}
