// Registers the input types that scene files and the automation protocol name
// (the Key enumeration, by the protocol's key names).
#pragma once

class TypeRegistry;

void RegisterInputTypes(TypeRegistry& reg);
