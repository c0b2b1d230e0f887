#pragma once
// Password lock: true when the lock is off or the right password was given.
bool ComprobarClaveAcceso();
