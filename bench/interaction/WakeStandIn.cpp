// SPDX-License-Identifier: GPL-3.0-or-later
// Stands in for the wake command in the interaction benchmark: ends at once, sending nothing.
int main() {
    return 0;
}
