// Registers the screen classes (the gameplay scene's result screens and the
// city and route selection) under the names that scene files, delayed calls
// and the automation protocol use.
#pragma once

class TypeRegistry;

void RegisterScreensTypes(TypeRegistry& reg);
