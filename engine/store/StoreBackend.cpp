/*
 * Holds the interface's one out-of-line virtual member, which gives its vtable a single home.
 */
#include "engine/store/StoreBackend.h"

StoreBackend::~StoreBackend() = default;
