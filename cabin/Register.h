// Registers the bus cabin classes (doors, horn, wipers and alarms,
// announcements, driving controls and spinning parts) under the names that scene files, delayed calls and the
// automation protocol use.
#pragma once

class TypeRegistry;

void RegisterCabinTypes(TypeRegistry& reg);
