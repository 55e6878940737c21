#pragma once

// Whom a network operation, a connection or a socket works for: the system's own work, or a program's. Programs may
// hold only a share of the local ports, so that however many they take, the system's own fetches find one free.
enum class Asker { SYSTEM, PROGRAM };
