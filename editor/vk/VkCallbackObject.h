// Named callbacks between objects: a sender calls every member function that
// was registered under a name, passing itself, the registration's client data
// and the call data. A registration ends when either object is destroyed.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

class VkCallbackObject {
 public:
  using Function = void (*)(VkCallbackObject *caller, void *clientData, void *callData);

  VkCallbackObject() = default;
  VkCallbackObject(const VkCallbackObject &) = delete;
  VkCallbackObject &operator=(const VkCallbackObject &) = delete;
  virtual ~VkCallbackObject();

  // Registers target->method for callbacks named `name`. The method receives
  // the sender as a C* (C being any base of the sender, VkComponent for instance).
  template <class T, class C>
  void addCallback(const char *name, T *target, void (T::*method)(C *, void *, void *),
                   void *clientData = nullptr) {
    static_assert(std::is_base_of_v<VkCallbackObject, T>, "targets are callback objects");
    add(name, target, keyOf(method), clientData, [target, method](VkCallbackObject *s, void *cd, void *call) {
      (target->*method)(dynamic_cast<C *>(s), cd, call);
    });
  }
  void addCallback(const char *name, Function function, void *clientData = nullptr);

  template <class T, class C>
  void removeCallback(const char *name, T *target, void (T::*method)(C *, void *, void *),
                      void *clientData = nullptr) {
    remove(name, target, keyOf(method), clientData);
  }
  void removeCallback(const char *name, Function function, void *clientData = nullptr);
  void removeAllCallbacks();                          // every registration on this sender
  void removeAllCallbacks(VkCallbackObject *target);  // those calling target

  int hasCallbacks(const char *name) const;

 protected:
  // Calls the registrations for `name` in the order they were made. A callback
  // may add or remove registrations, or delete the sender itself.
  void callCallbacks(const char *name, void *callData);

 private:
  struct Entry {
    std::string name;
    VkCallbackObject *target;  // null for plain functions
    std::string key;           // the member or function pointer's bytes
    void *clientData;
    std::function<void(VkCallbackObject *, void *, void *)> call;
    bool live = true;
  };
  template <class M>
  static std::string keyOf(M m) {
    return std::string(reinterpret_cast<const char *>(&m), sizeof m);
  }
  void add(const char *name, VkCallbackObject *target, std::string key, void *clientData,
           std::function<void(VkCallbackObject *, void *, void *)> call);
  void remove(const char *name, VkCallbackObject *target, const std::string &key, void *clientData);
  void dropEntry(size_t i);

  std::vector<std::shared_ptr<Entry>> _entries;
  std::unordered_map<VkCallbackObject *, int> _senders;  // objects holding a registration to this one
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};
