// Registers the traffic guards (FrontTrigger, GateStopBarrier), the walking
// driver and the screen fade under the names that scene files, delayed calls
// and the automation protocol use.
#pragma once

class TypeRegistry;

void RegisterTrafficAndDriverTypes(TypeRegistry& reg);
