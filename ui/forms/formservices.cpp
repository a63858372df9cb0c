/*
 * Keeps one service table, which each install replaces whole.
 */
#include "ui/forms/formservices.h"

namespace {
FormServices g_services;
}

const FormServices& GetFormServices() { return g_services; }
void InstallFormServices(const FormServices& services) { g_services = services; }
