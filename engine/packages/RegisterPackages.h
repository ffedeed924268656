// Registers the platform packages' classes (vehicle, minimap, ads) under the
// names that scene files and the automation protocol use.
#pragma once

class TypeRegistry;

void RegisterPackageTypes(TypeRegistry& reg);
