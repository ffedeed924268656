// Registers the on-foot and minimap classes under the names that scene files
// and the automation protocol use.
#pragma once

class TypeRegistry;

void RegisterNavigationTypes(TypeRegistry& reg);
