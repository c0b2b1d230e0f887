#pragma once
// Compares this program's version with the one published on the web site.
// Silent (start-up): no message, no question.
bool ComprobarVersion(bool interactivo);
