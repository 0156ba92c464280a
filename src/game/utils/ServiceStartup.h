#pragma once
// Registers the start-up operations of the analytics, review and social services with the engine. Call once
// while setting up the game, before World::Boot.
void RegisterServiceStartup();
