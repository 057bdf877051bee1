// The texts, which devices and ui may use.
