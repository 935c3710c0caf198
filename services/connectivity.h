#pragma once
// The connectivity gate. Both watchers test the device's reachability on a real-time
// schedule (first 5 s after their first frame, then every 10 s while online) and show
// the no-internet panel once a test finds the device offline; the panel's retry button
// tests again after 0.1 s. CheckInternet's retry also opens the network settings;
// CheckInternetZo freezes game time while offline and keeps a connection state.
// CheckInternetPing_Vu pings a fixed address (a deployment setting) for callers that
// want a round trip; nothing in the game calls it.
#include <functional>
#include <memory>

#include "engine/core/component.h"
#include "engine/core/reflect.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "game/singleton.h"

namespace rf {
class GameObject;
class PingRequest;
}  // namespace rf

// A routine step that ends at the first frame when the real time since start-up has
// advanced by at least `seconds`; checked once a frame, whatever the time scale.
rf::Wait WaitForRealSeconds(float seconds);

class CheckInternet : public rf::Behaviour {
 public:
  static inline rf::Ref<CheckInternet> instance;
  rf::Ref<rf::GameObject> PanelToShow;
  float waitTime = 5;
  bool Running = false;

  void awake() override;
  void start() override;
  void Retry();
  void checkagain();
  void OpenSettings();
  static void reflect(rf::TypeBuilder<CheckInternet>& t);

 private:
  rf::Routine checkCycle();
};

enum class InternetConnection { Connected = 0, NotConnected = 1 };

class CheckInternetZo : public SingletonPersistent<CheckInternetZo> {
 public:
  rf::Ref<rf::GameObject> PanelToShow;
  InternetConnection CurrentConnection = InternetConnection::Connected;
  float waitTime = 5;
  bool retryClicked = false;
  bool Running = false;

  void start() override;
  void Retry();
  void FirstEvent();
  bool IsNetConnected() const { return CurrentConnection == InternetConnection::Connected; }
  static void reflect(rf::TypeBuilder<CheckInternetZo>& t);

 private:
  rf::Routine checkCycle();
};

class CheckInternetPing_Vu : public rf::Behaviour {
 public:
  using Callback = std::function<void(bool, const std::shared_ptr<rf::PingRequest>&)>;
  static inline rf::Ref<CheckInternetPing_Vu> _instance;
  float timeOut = 1;
  float tempTime = 0;
  bool busy = false;

  void awake() override;
  void CheckInternetConnection(Callback callback);
  static void reflect(rf::TypeBuilder<CheckInternetPing_Vu>& t);

 private:
  void CheckPing(const std::string& address, Callback callback);
  rf::Routine pingRoutine(std::string address, Callback callback);
};
