// Registers the route-play classes (level set-up, countdown, bus stops,
// passengers, bus controller and their records) under the names that scene
// files, delayed calls and the automation protocol use.
#pragma once

class TypeRegistry;

void RegisterGameplayTypes(TypeRegistry& reg);
