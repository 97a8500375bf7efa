#pragma once

// What the game does on FirstPersonKit's signals: the shooting mission's health bar, failure, pick
// button, level opening and kill count (ShootingHandler). Installed once, at type registration.
void InstallFirstPersonSignals();
