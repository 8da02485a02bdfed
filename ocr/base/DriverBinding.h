// The binding of the entries the stages call upwards (EngineDrivers.h).
#pragma once

// Binds every entry; the engine's attach calls it, and it runs once at the
// start of any program that links the engine's interface.
void bind_engine_drivers();
