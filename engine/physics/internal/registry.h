#pragma once
// Addresses of live physics components. Events carry raw component pointers;
// one destroyed immediately inside a callback must not be reached afterwards.
namespace rf::physics_registry {
void add(const void* component);
void remove(const void* component);
bool alive(const void* component);
}  // namespace rf::physics_registry
