#pragma once

#include <QString>

// A bash completion script for the client, made from its table of commands: commands, the
// kinds of stream, operations, options and their values, files for images, ports.
QString bashCompletion();
